// The civil calendar of the run's clock: seconds since 1970-01-01 00:00:00 on a clock without
// time zones, and their dates in the proleptic Gregorian calendar.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace zavo {

struct CivilDate {
  int64_t year;
  int month, day;
};

// Days since 1970-01-01, and back.
int64_t daysFromCivil(const CivilDate& date);
CivilDate civilFromDays(int64_t days);

// "YYYY-MM-DD HH:MM:SS" of a day that exists, as seconds; nothing for any other text.
std::optional<int64_t> civilSecondsOfText(const std::string& text);
// The seconds as "YYYY-MM-DD HH:MM:SS".
std::string civilTimeText(int64_t seconds);
// The host's local time now, as seconds of this clock.
int64_t hostCivilNow();

}  // namespace zavo
