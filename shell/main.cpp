// The zavo command: the steps of a run, from its options to the files it leaves.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "console/backend.h"
#include "console/backends/headless/headless.h"
#include "console/capture/films.h"
#include "console/capture/video.h"
#include "console/clock.h"
#include "console/dos/dosnames.h"
#include "console/dos/workfolder.h"
#include "console/events/events.h"
#include "console/events/feed.h"
#include "console/events/recorder.h"
#include "console/exitstatus.h"
#include "console/pacing.h"
#include "console/services.h"
#include "console/stop.h"
#include "console/terminal/terminal.h"
#include "console/transcript.h"
#include "desktop/state.h"
#include "shell/options.h"
#include "shell/program.h"
#ifdef ZAVO_HAVE_SDL
#include "console/backends/sdl/sdl_backend.h"
#endif

namespace {

namespace fs = std::filesystem;

int usageError(const std::string& message) {
  std::fprintf(stderr, "zavo: %s\n", message.c_str());
  return zavo::kUsageError;
}

int outputError(const std::string& message) {
  std::fprintf(stderr, "zavo: %s\n", message.c_str());
  return zavo::kOutputFailed;
}

// The system's reason for the last call that failed, for a message.
std::string reason() {
  return errno ? std::string(": ") + std::strerror(errno) : std::string();
}

// The reason an output could not be made, for a message.
std::string reason(zavo::Opened opened) {
  return std::string(": ") + std::strerror(opened.error);
}

// What a run is given and makes on its way: each step below adds what it makes, or gives the
// status to end with.
struct Run {
  zavo::Options options;
  // Relative names on the command line are the caller's, not the working folder's.
  fs::path startFolder;
  zavo::EventFeed feed;
  zavo::PacingSettings pace;
  std::unique_ptr<zavo::Backend> backend;
  bool shotFailed = false;  // a shot line's picture could not be saved
};

// ---- The working folder --------------------------------------------------------------------

const char* const kHowToStart =
    "start it in a working folder with --dir FOLDER, make one with zavo --init FOLDER, or, in a "
    "source checkout, use tools/run.sh";

// Changes to the folder the program runs in. Gives an exit status when it must not start.
std::optional<int> enterWorkingFolder(const std::string& dir) {
  if (!dir.empty()) {
    if (chdir(dir.c_str()) != 0) return usageError("--dir " + dir + reason());
    // The program keeps its ways in a folder the user chose: it starts there, finds no
    // picture and ends. The user should know why.
    if (!zavo::hasColourFile(".")) {
      std::fprintf(stderr,
                   "zavo: %s has no zavo.dat, so the desktop has nothing to start from and ends "
                   "at once; %s\n",
                   dir.c_str(), kHowToStart);
    }
    return std::nullopt;
  }
  if (zavo::hasColourFile(".")) return std::nullopt;
  const auto folder = zavo::userWorkingFolder();
  if (!folder)
    return usageError(std::string("no zavo.dat here and no home folder; ") + kHowToStart);
  std::error_code error;
  if (!fs::is_directory(*folder, error)) {
    const auto samples = zavo::installedSamples();
    if (!samples) {
      return usageError("no zavo.dat here, and no installed samples to make " + folder->string() +
                        " from; " + kHowToStart);
    }
    if (auto problem = zavo::makeWorkingFolder(*samples, *folder)) {
      std::fprintf(stderr, "zavo: %s\n", problem->c_str());
      return zavo::kFatalError;
    }
    std::fprintf(stderr,
                 "zavo: no zavo.dat here: made your working folder %s from the samples; zavo "
                 "starts there from now on (--dir FOLDER starts elsewhere)\n",
                 folder->c_str());
  } else if (!zavo::hasColourFile(*folder)) {
    std::fprintf(stderr, "zavo: your working folder %s has no zavo.dat; %s\n", folder->c_str(),
                 kHowToStart);
  }
  if (chdir(folder->c_str()) != 0)
    return usageError("cannot change to " + folder->string() + reason());
  return std::nullopt;
}

int initFolder(const std::string& dir) {
  const auto samples = zavo::installedSamples();
  if (!samples) {
    std::fprintf(stderr, "zavo: --init: no installed samples to make %s from\n", dir.c_str());
    return zavo::kFatalError;
  }
  if (auto problem = zavo::makeWorkingFolder(*samples, dir)) {
    std::fprintf(stderr, "zavo: --init: %s\n", problem->c_str());
    return zavo::kFatalError;
  }
  std::fprintf(stderr, "zavo: made %s from the samples; start it with zavo --dir %s\n", dir.c_str(),
               dir.c_str());
  return zavo::kEndedItself;
}

// The options, and the program's state from them; --init, --help and the like end here.
std::optional<int> readOptions(int argc, char** argv, Run& run) {
  zavo::CommandLine line = zavo::readCommandLine(std::vector<std::string>(argv + 1, argv + argc),
                                                 zavo::userConfigFile());
  if (line.end == zavo::kUsageError) return usageError(line.text);
  if (line.end) {
    std::fputs(line.text.c_str(), stdout);
    return line.end;
  }
  run.options = std::move(line.options);
  if (!run.options.initDir.empty()) return initFolder(run.options.initDir);
  zavo::resetProgramState();
  if (!run.options.contact.empty()) zavo::Settings.contact = run.options.contact;
  zavo::setScrollbackLines(run.options.scrollback);
  zavo::setAlternateScroll(run.options.alternateScroll);
  std::error_code error;
  run.startFolder = fs::current_path(error);
  if (error) {
    return usageError("the folder zavo was started in is gone (" + error.message() +
                      "); start it from a folder that exists");
  }
  return std::nullopt;
}

// The events file, and the pacing with a recording's own speed and clock unless the command
// line says otherwise.
std::optional<int> readEventsAndPacing(Run& run) {
  zavo::Options& o = run.options;
  if (o.eventsGiven) {
    // Every line checked now, none kept: the run reads the file again as it goes.
    try {
      auto events = zavo::EventsReader::ofFile(
          o.eventsPath.empty() ? fs::path() : run.startFolder / o.eventsPath);
      zavo::checkEvents(events.again(), run.startFolder, o.speed, o.clock);
      run.feed = zavo::EventFeed(std::move(events));
    } catch (const zavo::EventsError& error) {
      return usageError(error.what());
    }
  }
  if (auto problem = zavo::pacingOf(o, run.pace)) return usageError(*problem);
  if (o.headless && !o.eventsGiven) {
    return usageError(
        "--headless wants --events FILE: a run without a window takes its input "
        "from an events file");
  }
  zavo::setPacing(run.pace);
  run.feed.shotFolder = run.startFolder;
  run.feed.shotFailed = [&run](const std::string& problem) {
    std::fprintf(stderr, "zavo: %s\n", problem.c_str());
    run.shotFailed = true;
  };
  return std::nullopt;
}

// Drive C: is the working folder, so the drives are mapped after the change of folder.
std::optional<int> mapDrives(const Run& run) {
  for (const std::string& mapping : run.options.drives) {
    if (!zavo::isDriveMapping(mapping)) {
      return usageError("--drive wants L=DIR, not \"" + mapping + "\"");
    }
    fs::path folder = run.startFolder / mapping.substr(2);
    std::error_code error;
    if (!fs::is_directory(folder, error)) {
      return usageError("--drive " + mapping + ": " +
                        (error ? error.message() : std::string("not a folder")));
    }
    zavo::mapDrive(mapping[0], folder);
  }
  return std::nullopt;
}

// The transcript, the WAV file and the recording, which finish() ends.
std::optional<int> startOutputs(const Run& run) {
  const zavo::Options& o = run.options;
  const auto there = [&](const std::string& name) { return (run.startFolder / name).string(); };
  if (!o.transcriptPath.empty()) {
    if (auto opened = zavo::openTranscript(there(o.transcriptPath)); !opened)
      return outputError("cannot write transcript " + o.transcriptPath + reason(opened));
  }
  if (!o.wavPath.empty()) {
    if (auto opened = zavo::startWavRecording(there(o.wavPath)); !opened)
      return outputError("cannot write WAV file " + o.wavPath + reason(opened));
  }
  if (!o.videoPath.empty()) {
    // A kind of film this installation cannot make at all is a command line it cannot do.
    if (std::string why; !zavo::filmKindAvailable(o.videoPath, why))
      return usageError("--video " + o.videoPath + ": " + why);
    if (auto problem = zavo::startVideo(there(o.videoPath)))
      return outputError("cannot write video " + o.videoPath + ": " + *problem);
  }
  if (!o.recordPath.empty()) {
    const int64_t speed = run.pace.unlimited ? zavo::kUnlimitedSpeed : run.pace.speed;
    if (auto opened = zavo::startRecording(there(o.recordPath),
                                           zavo::civilTimeText(run.pace.clockStart), speed);
        !opened)
      return outputError("cannot write recording " + o.recordPath + reason(opened));
  }
  return std::nullopt;
}

std::optional<int> makeBackend(Run& run) {
  if (run.options.headless) {
    run.backend = std::make_unique<zavo::HeadlessBackend>(std::move(run.feed));
    return std::nullopt;
  }
#ifdef ZAVO_HAVE_SDL
  zavo::WindowOptions window;
  window.scale = run.options.scale;
  window.fullscreen = run.options.fullscreen;
  window.integerScaling = run.options.integerScaling;
  window.volume = run.options.volume;
  window.mute = run.options.mute;
  window.pauseOnFocusLoss = run.options.pauseOnFocusLoss;
  if (!run.options.screenshotDir.empty())
    window.screenshotDir = run.startFolder / run.options.screenshotDir;
  window.screenshotScale = run.options.screenshotScale;
  window.placeFile = zavo::userWindowPlaceFile().value_or(std::filesystem::path());
  window.placeGiven = run.options.placeGiven;
  try {
    run.backend = zavo::makeSdlBackend(window, std::move(run.feed));
  } catch (const std::exception& error) {
    std::fprintf(stderr, "zavo: no window: %s (try --headless)\n", error.what());
    return zavo::kFatalError;
  }
  return std::nullopt;
#else
  return usageError("this build has no window; use --headless");
#endif
}

// A file that was asked for and is not whole must not pass for a good run.
int finish(Run& run, int status) {
  const auto failed = [&](const std::string& what, const std::string& name) {
    std::fprintf(stderr, "zavo: the %s %s could not be written completely\n", what.c_str(),
                 name.c_str());
    if (status == zavo::kEndedItself || status == zavo::kEventsRanOut) status = zavo::kOutputFailed;
  };
  // A signal's end is the host's, not the session's: its replay ends where the events do (2).
  const bool signalled = status >= zavo::kSignalStatusBase;
  if (!zavo::finishRecording(signalled ? std::nullopt : std::optional<int>(status)))
    failed("recording", run.options.recordPath);
  if (!zavo::finishVideo()) failed("video", run.options.videoPath);
  if (!zavo::finishWavRecording()) failed("WAV file", run.options.wavPath);
  if (!zavo::closeTranscript()) failed("transcript", run.options.transcriptPath);
  // Each failed shot was named as it failed.
  if (run.shotFailed && (status == zavo::kEndedItself || status == zavo::kEventsRanOut))
    status = zavo::kOutputFailed;
  zavo::setBackend(nullptr);
  run.backend.reset();
  return status;
}

}  // namespace

// Nothing the host does ends the process with an abort: what no step expected still ends with
// a status and a line that says why, and with the outputs closed.
int main(int argc, char** argv) {
  Run run;
  try {
    if (auto status = readOptions(argc, argv, run)) return *status;
    if (auto status = readEventsAndPacing(run)) return *status;
    if (auto status = enterWorkingFolder(run.options.dir)) return *status;
    if (auto status = mapDrives(run)) return *status;
    // From the first file written on, a signal ends the run as the program's own end does.
    zavo::catchStopSignals();
    if (auto status = startOutputs(run)) return *status;
    if (auto status = makeBackend(run)) return *status;
    zavo::setBackend(run.backend.get());
    return finish(run, zavo::runZavo());
  } catch (const zavo::EventsError& error) {
    // The events file changed under the run after its check.
    return finish(run,
                  usageError(std::string(error.what()) + " (the file changed during the run)"));
  } catch (const std::exception& error) {
    std::fprintf(stderr, "zavo: %s\n", error.what());
    return finish(run, zavo::kInternalError);
  }
}
