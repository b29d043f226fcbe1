// The web page's backend: the VGA picture on a canvas at 4:3, the browser's keys and mouse as
// PC input, the speaker through Web Audio, the working folder kept in the browser. Built only
// for the page (tools/web.sh); only this folder knows it runs in a browser.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "console/backend.h"
#include "console/events/feed.h"

namespace zavo {

// How the page was opened.
struct PageStart {
  // "#events=" and an events file's URL-encoded text: the run that --headless gives.
  bool withEvents = false;
  std::string events;
  // The working folder: the one kept in the browser, or for a run with events a fresh copy of
  // the samples.
  std::string folder;
  // The browser's local time now, in seconds since 1970-01-01 on a clock without time zones.
  int64_t civilNow = 0;
};
PageStart pageStart();

// Real time on the canvas, with input from the page and sound.
std::unique_ptr<Backend> makeWebBackend();
// The virtual clock of the headless backend with these events; each shot goes to
// window.zavoShots[NAME] as a PNG data URL. The page is still drawn and answered now and then.
std::unique_ptr<Backend> makeWebEventsBackend(EventFeed feed);

// The end of the run: window.zavoExit takes the status and the page says that the program
// has ended (with `message`, when there is one); the kept folder is saved first.
void pageEnded(int status, const std::string& message = {});

}  // namespace zavo
