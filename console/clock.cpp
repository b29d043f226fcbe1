// The clock as a DOS program sees it: the date and time of day from the run's civil clock
// (virtual when headless), and the BIOS tick count since midnight; and the calendar under it,
// which the command line's --clock and a recording's clock line are read with too.
#include "console/clock.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <ctime>

#include "console/pacing.h"
#include "console/services.h"

namespace zavo {

namespace {

constexpr int64_t kSecondsPerDay = 86400;
// The timer chip runs at 1193182 Hz and ticks the BIOS count every 65536 of its cycles.
constexpr double kTicksPerSecond = 1193182.0 / 65536.0;
// Far beyond any date a run can reach; keeps the conversions below within int64_t.
constexpr double kLatestCivilSecond = 1e15;

// The civil time in whole seconds.
int64_t civilWholeSeconds() {
  double now = std::floor(civilSeconds());
  if (!(now > -kLatestCivilSecond)) now = -kLatestCivilSecond;  // NaN lands here too
  if (now > kLatestCivilSecond) now = kLatestCivilSecond;
  return static_cast<int64_t>(now);
}

int64_t floorDivide(int64_t a, int64_t b) {
  return a / b - (a % b != 0 && (a < 0) != (b < 0));
}

int daysInMonth(int64_t year, int month) {
  static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : days[month - 1];
}

}  // namespace

// Both count in eras of 400 years (146097 days) from 0000-03-01, so that the leap day falls at
// the end of a year.
int64_t daysFromCivil(const CivilDate& date) {
  const int64_t year = date.year - (date.month <= 2 ? 1 : 0);
  const int64_t era = (year >= 0 ? year : year - 399) / 400;
  const int64_t yearOfEra = year - era * 400;
  const int64_t dayOfYear = (153 * (date.month + (date.month > 2 ? -3 : 9)) + 2) / 5 + date.day - 1;
  const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + dayOfEra - 719468;
}

CivilDate civilFromDays(int64_t days) {
  days += 719468;
  const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const int64_t dayOfEra = days - era * 146097;
  const int64_t yearOfEra =
      (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const int64_t shiftedMonth = (5 * dayOfYear + 2) / 153;  // 0 = March
  const int day = static_cast<int>(dayOfYear - (153 * shiftedMonth + 2) / 5 + 1);
  const int month = static_cast<int>(shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9);
  return {yearOfEra + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

std::optional<int64_t> civilSecondsOfText(const std::string& text) {
  int year, month, day, hour, minute, second;
  char tail;
  if (std::sscanf(text.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%c", &year, &month, &day, &hour, &minute,
                  &second, &tail) != 6)
    return std::nullopt;
  if (month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month) || hour < 0 ||
      hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59)
    return std::nullopt;
  return daysFromCivil({year, month, day}) * kSecondsPerDay + hour * 3600 + minute * 60 + second;
}

std::string civilTimeText(int64_t seconds) {
  const int64_t days = floorDivide(seconds, kSecondsPerDay);
  const int64_t ofDay = seconds - days * kSecondsPerDay;
  const CivilDate date = civilFromDays(days);
  char text[40];
  std::snprintf(text, sizeof text, "%04lld-%02d-%02d %02d:%02d:%02d",
                static_cast<long long>(date.year), date.month, date.day,
                static_cast<int>(ofDay / 3600), static_cast<int>(ofDay / 60 % 60),
                static_cast<int>(ofDay % 60));
  return text;
}

int64_t hostCivilNow() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return daysFromCivil({local.tm_year + 1900, local.tm_mon + 1, local.tm_mday}) * kSecondsPerDay +
         local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
}

std::string timeText() {
  const int64_t now = civilWholeSeconds();
  const int64_t ofDay = now - floorDivide(now, kSecondsPerDay) * kSecondsPerDay;
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", static_cast<int>(ofDay / 3600),
                static_cast<int>(ofDay / 60 % 60), static_cast<int>(ofDay % 60));
  return text;
}

std::string dateText() {
  const CivilDate date = civilFromDays(floorDivide(civilWholeSeconds(), kSecondsPerDay));
  char text[32];
  // DOS knows no year outside 0-9999; the four digits are the year's last four.
  const int64_t year = ((date.year % 10000) + 10000) % 10000;
  std::snprintf(text, sizeof text, "%02d-%02d-%04d", date.month, date.day, static_cast<int>(year));
  return text;
}

float secondsSinceMidnight() {
  double now = civilSeconds();
  if (!std::isfinite(now)) now = 0;
  const double ofDay = now - std::floor(now / kSecondsPerDay) * kSecondsPerDay;
  // The count moves only at a tick, so the time reads in steps of about 55 ms.
  const double ticks = std::floor(ofDay * kTicksPerSecond);
  return static_cast<float>(ticks / kTicksPerSecond);
}

}  // namespace zavo
