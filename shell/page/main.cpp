// The zavo page: what shell/main.cpp is to the command line, for the program in a browser.
// The page has no command line; how it was opened (with or without events) says how to run.
#include <unistd.h>

#include <exception>
#include <memory>
#include <string>

#include "console/backend.h"
#include "console/backends/web/web_backend.h"
#include "console/events/events.h"
#include "console/events/feed.h"
#include "console/exitstatus.h"
#include "console/pacing.h"
#include "shell/program.h"

int main() {
  const zavo::PageStart start = zavo::pageStart();
  zavo::resetProgramState();

  zavo::PacingSettings pace;
  std::unique_ptr<zavo::Backend> backend;
  if (start.withEvents) {
    try {
      backend = zavo::makeWebEventsBackend(zavo::EventFeed(zavo::parseEvents(start.events)));
    } catch (const zavo::EventsError& error) {
      zavo::pageEnded(zavo::kUsageError, error.what());
      return zavo::kUsageError;
    }
  } else {
    pace.clockStart = start.civilNow;
    backend = zavo::makeWebBackend();
  }
  zavo::setPacing(pace);
  if (chdir(start.folder.c_str()) != 0) {
    zavo::pageEnded(zavo::kUsageError, "cannot change to " + start.folder);
    return zavo::kUsageError;
  }

  zavo::setBackend(backend.get());
  // What the program did not expect of the host ends the page as it ends the command.
  int status = zavo::kInternalError;
  std::string message;
  try {
    status = zavo::runZavo();
  } catch (const std::exception& error) {
    message = error.what();
  }
  zavo::setBackend(nullptr);
  zavo::pageEnded(status, message);
  return status;
}
