// The command interpreter. The host has no DOS interpreter, so unless COMSPEC names one the
// lines run here. A line is taken apart as DOS takes it apart: the command word ends at a
// blank or at one of "/ \ ." (so "CD..", "CD\" and "ECHO." work), and the rest of the line
// goes to the built-in command of that word; a line that is no built-in command starts a host
// program with its words as arguments, never a host shell.
#include "console/interpreter/interpreter.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "console/ascii.h"
#include "console/display/text.h"
#include "console/dos/dosnames.h"
#include "console/dos/dosnames_internal.h"
#include "console/error.h"
#include "console/hook.h"
#include "console/input/keyboard.h"
#include "console/input/pagekeys.h"
#include "console/interpreter/hostprogram.h"
#include "console/interpreter/interpreter_internal.h"
#include "console/machine_part.h"
#include "console/terminal/scrollback.h"
#include "console/terminal/selection.h"
#include "console/terminal/session.h"

namespace zavo {

namespace fs = std::filesystem;

namespace {

using namespace interpreter;

// One interpreter's state, from its start to EXIT.
struct SessionState {
  bool echo = true;      // ECHO OFF hides the prompt
  bool leave = false;    // EXIT was given
  bool cleared = false;  // CLS ran: the prompt starts at the top, without a blank line

  bool operator==(const SessionState&) const = default;
};
MachinePart<SessionState> SessionPart{"interpreter session", MachineLayer::interpreter};
SessionState& Session = SessionPart.value;

constexpr char kVersionLine[] = "ZAVO DOS Version 1.4";

// A new interpreter starts with echo on.
void resetInterpreter() {
  Session = SessionState{};
}

void clearCommand(std::string_view) {
  clearScreen();
  Session.cleared = true;
}

// ECHO prints the rest of its line after the one character that ended the word ("ECHO." is
// an empty line); alone it tells whether echo is on; ON and OFF switch the prompt.
void echoCommand(std::string_view rest) {
  std::string_view text = rest.empty() ? rest : rest.substr(1);
  std::string word = asciiUpperCase(text);
  word.erase(0, word.find_first_not_of(" \t"));
  word.erase(word.find_last_not_of(" \t") + 1);
  if (!rest.empty() && rest.front() == '.') {
    say(text);
  } else if (word.empty()) {
    say(Session.echo ? "ECHO is on" : "ECHO is off");
  } else if (word == "ON" || word == "OFF") {
    Session.echo = word == "ON";
  } else {
    say(text);
  }
}

void versionCommand(std::string_view) {
  say("");
  say(kVersionLine);
  say("");
}

void exitCommand(std::string_view) {
  Session.leave = true;
}

struct BuiltIn {
  const char* name;
  void (*run)(std::string_view rest);
};

const BuiltIn BuiltIns[] = {
    {"DEL", deleteCommand},         {"ERASE", deleteCommand},
    {"MD", makeDirectoryCommand},   {"MKDIR", makeDirectoryCommand},
    {"RD", removeDirectoryCommand}, {"RMDIR", removeDirectoryCommand},
    {"REN", renameCommand},         {"RENAME", renameCommand},
    {"DIR", directoryCommand},      {"TYPE", typeCommand},
    {"CD", changeDirectoryCommand}, {"CHDIR", changeDirectoryCommand},
    {"COPY", copyCommand},          {"CLS", clearCommand},
    {"ECHO", echoCommand},          {"VER", versionCommand},
    {"EXIT", exitCommand},
};

// Any other line: a host program, its words (split as a DOS program's C runtime split them)
// as its arguments.
void runProgramLine(std::string_view line) {
  const std::vector<std::string> words = splitCommandTail(line);
  if (words.empty()) return;
  std::optional<fs::path> program = findHostProgram(words[0]);
  if (!program) {
    say("Bad command or file name");
    return;
  }
  int failed = runHostProgram(*program, words);
  if (failed == ENOMEM || failed == EAGAIN)
    say("Insufficient memory");
  else if (failed)
    say("Bad command or file name");
}

// A line that is only a drive, such as "A:", with blanks around it or not.
bool isDriveLine(std::string_view line) {
  line = line.substr(0, line.find_last_not_of(" \t") + 1);
  return line.size() == 2 && line[1] == ':' && asciiUpper(line[0]) >= 'A' &&
         asciiUpper(line[0]) <= 'Z';
}

void runLine(std::string_view line) {
  size_t start = line.find_first_not_of(" \t");
  if (start == std::string_view::npos) return;
  line.remove_prefix(start);
  if (isDriveLine(line)) {
    try {
      setCurrentDrive(line[0]);
    } catch (const RuntimeError&) {
      say(dosMessage(kDiskNotReady));
    }
    return;
  }
  size_t wordEnd = line.find_first_of(" \t,;=/\\.");
  if (wordEnd == std::string_view::npos) wordEnd = line.size();
  std::string word = asciiUpperCase(line.substr(0, wordEnd));
  for (const BuiltIn& builtIn : BuiltIns) {
    if (word != builtIn.name) continue;
    try {
      builtIn.run(line.substr(wordEnd));
    } catch (const RuntimeError& error) {
      say(dosMessage(error.number()));
    }
    return;
  }
  runProgramLine(line);
}

std::optional<std::string> commandInterpreter() {
  const char* comspec = std::getenv("COMSPEC");
  if (!comspec || !*comspec) return std::nullopt;
  return std::string(comspec);
}

void startInterpreter(const std::string& comspec, std::vector<std::string> arguments) {
  std::optional<fs::path> program = findCommandInterpreter(comspec);
  if (!program) raiseError(kIllegalFunctionCall);
  arguments.insert(arguments.begin(), comspec);
  int failed = runHostProgram(*program, arguments);
  if (failed == ENOMEM || failed == EAGAIN) raiseError(kOutOfMemory);
  if (failed) raiseError(kIllegalFunctionCall);
}

// The built-in interpreter runs inside the program, but like a child process its CD and its
// drive line do not outlive it: the desktop reads its colour file from the working folder at
// every redraw, and a folder or drive changed at the prompt would make the next redraw fail.
struct WorkingFolderKept {
  char drive = currentDrive();
  std::string folder = dosFolderText('C');
  WorkingFolderKept() = default;
  WorkingFolderKept(const WorkingFolderKept&) = delete;
  WorkingFolderKept& operator=(const WorkingFolderKept&) = delete;
  ~WorkingFolderKept() {
    try {
      changeDosFolder(folder);
    } catch (const RuntimeError&) {
      // The folder went away meanwhile; the next name that needs it reports that.
    }
    try {
      setCurrentDrive(drive);
    } catch (const RuntimeError&) {
      // The drive's mapping was reset meanwhile, which makes C: current again.
    }
  }
};

void pushTopRow() {
  pushScreenRow(0);
}

// A key at the prompt may change the text under the selection (the echo, a line scrolling by):
// the selection goes, what it copied stays. The history's page keys keep it under the view.
bool takeKeyAtPrompt(std::string_view key) {
  if (takeScrollbackKey(key)) return true;
  dropSelection();
  return false;
}

// The wheel while a selection is dragged would page the history under it.
void wheelAtPrompt(int steps) {
  if (!selectionDragging()) wheelScrollback(steps);
}

// The terminal's history is the interpreter's: what its programs printed, and what it printed
// itself that scrolled off the top of the screen, can be paged back to at its prompt until it
// ends. An interpreter started inside another shares the outer one's.
struct HistoryKept {
  bool outermost = PageKeys.take == nullptr;
  HookScope<LineEditorKeys> keys;
  HookScope<TextScrollWatch> watch;
  HistoryKept() {
    if (!outermost) return;
    clearScrollback();
    keys = HookScope<LineEditorKeys>(
        PageKeys, LineEditorKeys{takeKeyAtPrompt, wheelAtPrompt, leaveScrollback, selectWithMouse});
    watch = HookScope<TextScrollWatch>(ScrollWatch, TextScrollWatch{pushTopRow});
  }
  HistoryKept(const HistoryKept&) = delete;
  HistoryKept& operator=(const HistoryKept&) = delete;
  ~HistoryKept() {
    if (!outermost) return;
    dropSelection();
    keys.release();
    watch.release();
    clearScrollback();
  }
};

}  // namespace

void runCommand(std::string_view commandLine) {
  WorkingFolderKept kept;
  HistoryKept history;
  if (commandLine.find_first_not_of(" \t") == std::string_view::npos) {
    runInteractiveShell();
    return;
  }
  if (auto comspec = commandInterpreter()) {
    startInterpreter(*comspec, {"/C", std::string(commandLine)});
    return;
  }
  resetInterpreter();
  runLine(commandLine);
}

void runInteractiveShell() {
  WorkingFolderKept kept;
  HistoryKept history;
  if (auto comspec = commandInterpreter()) {
    startInterpreter(*comspec, {});
    return;
  }
  resetInterpreter();
  bool ranCommand = false;
  while (!Session.leave) {
    if (Session.echo) {
      if (ranCommand && !Session.cleared) say("");
      printText(currentDosFolder() + ">");
    }
    Session.cleared = false;
    std::string line = readConsoleLine();
    ranCommand = line.find_first_not_of(" \t") != std::string::npos;
    runLine(line);
  }
}

}  // namespace zavo
