// The Scripter: asks for a script file, reads its count and runs that many command lines.
//
// A script file: a first line holding the number of command lines that follow, then one
// command a line (CR LF line ends). Commands are upper case, matched byte for byte either by
// a prefix of the line or by the whole line; arguments are cut out by position alone, so the
// written form  PRINT "text"  puts the text at positions 8 to LEN - 1 whatever the quotes are.
#include "scripter/scripter.h"

#include "console/display/text.h"
#include "console/dos/files.h"
#include "console/error.h"
#include "console/input/keyboard.h"
#include "console/services.h"
#include "scripter/script_run.h"

namespace zavo {

namespace {

constexpr int kScriptChannel = 2;
constexpr int kPutvarChannel = 3;
// The longest text the Scripter's strings hold, as in the BASIC it was written in: a longer line
// is no command it could run, and is passed over as it is read rather than held whole.
constexpr size_t kLongestLine = 32767;

bool isWholeLine(const ScriptRun& run, std::string_view word) {
  return run.currentLine == word;
}

void askForName(ScriptRun& run) {
  do {
    clearScreen();
    printLine("ZAVO Scripter Version 1.0");
    run.fileName = inputField("Program To Run: ", false);
    if (run.fileName.find('.') == std::string::npos) run.fileName += ".run";
  } while (run.fileName == ".run");
}

void inputVariable(ScriptRun& run) {
  do {
    printText(run.argumentText);
    run.scriptVariable = inputField("", true);
  } while (run.scriptVariable.empty());
}

void putVariable(ScriptRun& run) {
  openFile(run.argumentText, FileMode::output, kPutvarChannel);
  writeLine(kPutvarChannel, run.scriptVariable);
  closeFile(kPutvarChannel);
}

}  // namespace

// Every row is tested for every line, in this order; only END stops early. So PRINTVAR also
// passes the PRINT test and prints its empty argument first.
bool runCommandLine(ScriptRun& run) {
  if (hasPrefix(run, "PRINT")) {
    cutArgument(run, 8);
    printLine(run.argumentText);
  }
  if (hasPrefix(run, "INPUT")) {
    cutArgument(run, 8);
    inputVariable(run);
  }
  if (hasPrefix(run, "PLAY")) {
    cutArgument(run, 7);
    playMusic(run.argumentText);
  }
  if (hasPrefix(run, "KILL")) {
    cutArgument(run, 7);
    deleteFiles(run.argumentText);
  }
  if (isWholeLine(run, "END")) return false;
  if (isWholeLine(run, "CLS")) clearScreen();
  if (isWholeLine(run, "BEEP")) beep();
  if (isWholeLine(run, "TIME")) printLine(timeText());
  if (isWholeLine(run, "DATE")) printLine(dateText());
  if (isWholeLine(run, "SLEEP")) sleepSeconds(0);
  if (isWholeLine(run, "PRINTVAR")) printLine(run.scriptVariable);
  if (hasPrefix(run, "PUTVAR")) {
    cutArgument(run, 9);
    putVariable(run);
  }
  runGraphicsCommands(run);
  return true;
}

void runScripter() {
  ScriptRun run;
  askForName(run);
  openFile(run.fileName, FileMode::input, kScriptChannel);
  run.lineCount = readNumber(kScriptChannel);

  // The count is fixed before the loop; a fraction runs as many lines as its whole part. The
  // counter is a whole number, so a huge count cannot stall it where a real stops growing.
  for (run.lineNumber = 1; static_cast<double>(run.lineNumber) <= run.lineCount; ++run.lineNumber) {
    run.currentLine.clear();
    appendBoundedLine(kScriptChannel, kLongestLine, run.currentLine);
    if (!runCommandLine(run)) break;
  }

  closeAllFiles();
  // The MeltBuffer goes with `run`.
}

}  // namespace zavo
