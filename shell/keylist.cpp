/*
 * Holds the table of keys and mouse actions and lays it out as indented plain text for the help.
 * The table is constant data, and keyUses() gives a view of it without copying. keysHelpText()
 * walks that view in table order, so the order of the entries is the order a reader sees; it
 * passes each description through wrapped(), which breaks it only at blanks. Nothing here changes
 * state, so the calls may come in any order.
 */
#include "shell/keylist.h"

#include <iterator>

namespace zavo {

namespace {

// Plain words only (no markup), so that the help, the manual page and the docs show them as
// they stand here.
constexpr KeyUse kKeyUses[] = {
    {"F12",
     "Save a screenshot, zavo0001.png, zavo0002.png, ... in the working folder or in "
     "--screenshot-dir; the title shows its name for a second."},
    {"Alt+F12",
     "Start and stop a clip, an animated GIF numbered as the screenshots (zavo0001.gif, ...) "
     "and saved where they are; a --video film runs on meanwhile, and the title says which "
     "films run."},
    {"Ctrl+F12", "Sound off and on; the title says which for a second."},
    {"Pause",
     "Pause the whole machine, its clock too, until the next key, which the program does not "
     "get; the word Paused shows over the picture, never in a screenshot or a film. F12 while "
     "paused saves a screenshot and stays paused."},
    {"Alt+Enter",
     "Full screen on and off, under any window manager or none: the whole desktop at 4:3, "
     "centred, black bars beside it; the window comes back at its size and place."},
    {"Ctrl+Break",
     "Stop the host program that runs: an interrupt, then a kill after a second if it is still "
     "there; it also drops what is left of a paste. Ctrl+Pause is the same key."},
    {"Ctrl+letter, Alt+letter",
     "Reach the program as on a PC: Ctrl+C is code 3 (a host program is interrupted through "
     "its terminal), Alt+X the extended code 45."},
    {"Shift+PgUp, Shift+PgDn",
     "At the Command Prompt and while a host program runs, page back and forth through the "
     "lines that scrolled off the top of the screen (--scrollback), a screenful a step; the "
     "window shows where, as [120/3000], over its top right corner. Paging down to the bottom, "
     "any other key or a mouse button gives the live screen back."},
    {"Wheel",
     "Pages the same history, three lines a step; a program that turned on mouse reports gets "
     "the wheel instead, unless Shift is held. On the screen of a full-screen program that did "
     "not (less, man), a step is three cursor keys (alternate-scroll in the config file)."},
    {"Drag with the left button",
     "Select text at the Command Prompt, over a host program or on the Text Viewer's page, shown "
     "reversed; it is the X selection at once, and letting go copies it to the clipboard as "
     "UTF-8. A click alone takes the selection away. Over a program that takes the mouse, hold "
     "Shift."},
    {"Double click, triple click, Shift+click",
     "Select a word, or a whole line; Shift+click moves the nearer end of the selection to the "
     "pointer."},
    {"Shift+Insert, Ctrl+Shift+V",
     "Paste the host clipboard wherever the program reads keys: a host program, the Command "
     "Prompt, the Scripter's INPUT, the desktop's prompts. A paste types no control key: its "
     "line ends are Enter and its tabs Tab."},
    {"The middle button", "Paste the X selection (what was last selected here or elsewhere)."},
};

// Deeper than the two blanks before the keys, so that each entry's keys stand out to the left of
// their description.
constexpr int kKeysColumn = 6;

// Words laid into lines of at most `width` columns, each line after `indent` blanks.
std::string wrapped(std::string_view words, int indent, int width) {
  std::string text, line;
  // Ends the current line and empties it, which the loop relies on: an empty line takes its next
  // word without a blank before it.
  const auto flush = [&] {
    text += std::string(indent, ' ') + line + "\n";
    line.clear();
  };
  while (!words.empty()) {
    const size_t blank = words.find(' ');
    const std::string_view word = words.substr(0, blank);
    // Without a blank left, the rest becomes empty and ends the loop; adding 1 to npos would wrap
    // round to 0 and take the same words again for ever.
    words = blank == std::string_view::npos ? std::string_view{} : words.substr(blank + 1);
    // The indent counts towards the width. With indent 6 and width 79, a line of 60 characters
    // still takes a word of 12 (6 + 60 + 1 + 12 = 79), but one of 13 starts a new line. A word too
    // long for any line is not split: it stands alone and runs past the width.
    if (!line.empty() && indent + line.size() + 1 + word.size() > static_cast<size_t>(width)) {
      flush();
    }
    line += (line.empty() ? "" : " ") + std::string(word);
  }
  // The loop flushes only when a further word does not fit, so the last line is still waiting
  // here; empty input gives no line at all.
  if (!line.empty()) flush();
  return text;
}

}  // namespace

std::span<const KeyUse> keyUses() {
  // The table has static storage, so the span stays valid after the return.
  return {std::begin(kKeyUses), std::end(kKeyUses)};
}

std::string keysHelpText(int width) {
  std::string text;
  for (const KeyUse& use : keyUses()) {
    // The width does not bound this line: the keys are written whole, however narrow the width.
    text += "  " + std::string(use.keys) + "\n";
    text += wrapped(use.what, kKeysColumn, width);
  }
  return text;
}

}  // namespace zavo
