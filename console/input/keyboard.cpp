#include "console/input/keyboard.h"

#include <deque>
#include <optional>

#include "console/display/text.h"
#include "console/input/codepage437.h"
#include "console/input/mouse.h"
#include "console/input/pagekeys.h"
#include "console/input/watch.h"
#include "console/pacing.h"

namespace zavo {

namespace {

struct BufferedKey {
  std::string key;
  bool pasted = false;
};

struct KeyboardState {
  std::deque<BufferedKey> buffer;  // at most kKeyBufferSize
  std::deque<BufferedKey> queue;   // a paste still entering, and the keys typed after it
};

KeyboardState Keyboard;

// The buffer is topped up from the queue whenever a key leaves it.
void refillBuffer() {
  while (Keyboard.buffer.size() < size_t(kKeyBufferSize) && !Keyboard.queue.empty()) {
    Keyboard.buffer.push_back(std::move(Keyboard.queue.front()));
    Keyboard.queue.pop_front();
  }
}

BufferedKey takeKey() {
  BufferedKey key = std::move(Keyboard.buffer.front());
  Keyboard.buffer.pop_front();
  refillBuffer();
  return key;
}

bool isBlank(char c) {
  return c == ' ' || c == '\t';
}

std::string_view trimBlanks(std::string_view text) {
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  return text;
}

// Waits (polling) until a key is in the buffer and takes it out.
std::string waitForKey() {
  for (;;) {
    pollInput();
    if (!Keyboard.buffer.empty()) return takeKey().key;
  }
}

// The buttons the line editor's listener last heard: a move with a button held is no press.
int HeardButtons = 0;

void mouseAtLineEditor(int, int, int buttons, int wheel) {
  if (wheel != 0 && PageKeys.wheel) PageKeys.wheel(wheel);
  if ((buttons & ~HeardButtons) != 0 && PageKeys.pressed) PageKeys.pressed();
  HeardButtons = buttons;
}

// While the line editor runs, the wheel goes to PageKeys.wheel as it turns and a press to
// PageKeys.pressed, in their order among the keys. The driver hears them only at the editor's
// polls, so that what they draw never meets the editor's echo.
struct MouseHeard {
  bool hearing = (PageKeys.wheel || PageKeys.pressed) && !Mouse.listener;
  MouseHeard() {
    HeardButtons = Mouse.buttons;
    if (hearing) Mouse.listener = mouseAtLineEditor;
  }
  MouseHeard(const MouseHeard&) = delete;
  MouseHeard& operator=(const MouseHeard&) = delete;
  ~MouseHeard() {
    if (hearing && Mouse.listener == mouseAtLineEditor) Mouse.listener = nullptr;
  }
};

// The answer of the line editor as a text field, or nothing when it must be asked again:
// a comma outside double quotes, or something after the closing quote.
std::optional<std::string> fieldOf(std::string_view line) {
  std::string_view answer = trimBlanks(line);
  if (!answer.empty() && answer.front() == '"') {
    std::string_view inside = answer.substr(1);
    size_t close = inside.find('"');
    if (close == std::string_view::npos) return std::string(inside);
    if (!trimBlanks(inside.substr(close + 1)).empty()) return std::nullopt;
    return std::string(inside.substr(0, close));
  }
  if (answer.find(',') != std::string_view::npos) return std::nullopt;
  return std::string(answer);
}

}  // namespace

bool returnKey(std::string_view key) {
  if (key.empty() || Keyboard.buffer.size() >= size_t(kKeyBufferSize)) return false;
  Keyboard.buffer.push_back({std::string(key), false});
  return true;
}

bool pushKey(std::string_view key) {
  if (key.empty()) return false;
  noteInputArrived();
  if (Watch.key) Watch.key(key);
  if (key.empty() || Keyboard.queue.empty()) return returnKey(key);
  if (Keyboard.queue.size() >= kPasteQueueSize) return false;
  Keyboard.queue.push_back({std::string(key), false});
  return true;
}

std::string pastedKeys(std::string_view text) {
  std::string keys;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      keys += '\r';
    } else if (c == '\t') {
      keys += '\t';
    }
    if (static_cast<unsigned char>(c) < 0x20) continue;
    // The run of text up to the next control character, as PC characters.
    size_t end = i;
    while (end < text.size() && static_cast<unsigned char>(text[end]) >= 0x20) ++end;
    keys += utf8ToCodePage437(text.substr(i, end - i));
    i = end - 1;
  }
  return keys;
}

bool pasteText(std::string_view text) {
  if (text.empty()) return true;
  noteInputArrived();
  if (Watch.paste) Watch.paste(text);
  bool whole = true;
  for (char c : pastedKeys(text)) {
    if (Keyboard.queue.size() >= kPasteQueueSize) {
      whole = false;
      break;
    }
    Keyboard.queue.push_back({std::string(1, c), true});
  }
  refillBuffer();
  return whole;
}

bool keyWaiting() {
  return !Keyboard.buffer.empty();
}

void clearKeyBuffer() {
  Keyboard = {};
}

std::string extendedKey(int scanCode) {
  return std::string{'\0', static_cast<char>(scanCode)};
}

std::string pollKey() {
  return pollKeyAndOrigin().key;
}

PolledKey pollKeyAndOrigin() {
  pollInput();
  if (Keyboard.buffer.empty()) return {};
  BufferedKey key = takeKey();
  return {std::move(key.key), key.pasted};
}

// The key that ends the wait is taken out of the buffer: "press any key" means that key and no
// more, so it never turns up later as the first character of an answer.
void sleepSeconds(float seconds) {
  const double start = clockSeconds();
  for (;;) {
    if (seconds > 0 && Keyboard.buffer.empty()) skipWaitPolls(start, seconds);
    pollInput();
    if (!Keyboard.buffer.empty()) {
      takeKey();
      return;
    }
    if (seconds > 0 && clockSeconds() - start >= seconds) return;
  }
}

// The line editor of the console: printable characters (32-255) are echoed and kept, Backspace
// takes the last one back, Esc clears the whole line, Enter ends it; extended keys and other
// control characters are ignored. A line holds at most 255 characters.
std::string readConsoleLine() {
  constexpr size_t kLongestLine = 255;
  std::string line;
  MouseHeard mouse;
  for (;;) {
    std::string key = waitForKey();
    if (PageKeys.take && PageKeys.take(key)) continue;
    if (key.size() != 1) continue;  // extended keys
    const unsigned char c = static_cast<unsigned char>(key[0]);
    if (c == 13) {
      printLine("");
      return line;
    }
    if (c == 8 || c == 27) {
      const size_t keep = c == 8 && !line.empty() ? line.size() - 1 : 0;
      while (line.size() > keep) {
        line.pop_back();
        backspaceCursor();
      }
      continue;
    }
    if (c < 32 || line.size() >= kLongestLine) continue;
    line.push_back(static_cast<char>(c));
    printText(key);
  }
}

std::string inputField(std::string_view prompt, bool questionMark) {
  for (;;) {
    printText(prompt);
    if (questionMark) printText("? ");
    if (auto field = fieldOf(readConsoleLine())) return *field;
    printLine("Redo from start");
  }
}

}  // namespace zavo
