// The keyboard buffer, pollKey, sleepSeconds and the line editor, driven by events.
#include "console/input/keyboard.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "console/pacing.h"
#include "tests/support/harness.h"

namespace zavo {
namespace {

using testing::ProgramTest;

class KeyboardTest : public ProgramTest {};

struct FieldCase {
  const char* typed;     // the events after the prompt
  const char* expected;  // what inputField gives
};

TEST_F(KeyboardTest, LineEditorAnswers) {
  const FieldCase cases[] = {
      {"type   gui  \nkey enter", "gui"},          // blanks around dropped
      {"type \"  a, b \"\nkey enter", "  a, b "},  // quotes keep blanks and commas
      {"type \"open\nkey enter", "open"},          // no closing quote
      {"type abcd\nkey backspace\nkey backspace\ntype x\nkey enter", "abx"},
      {"type wrong\nkey esc\ntype right\nkey enter", "right"},  // Esc clears the line
      {"key enter", ""},
      {"key up\ntype a\nkey f1\nkey enter", "a"},  // extended keys are not text
      {"type say \"hi\" there\nkey enter", "say \"hi\" there"},
      // UTF-8 in the events file: a key a character, which one Backspace takes back.
      {"type caf\xc3\xa9\nkey backspace\ntype \xc3\xa8!\nkey enter", "caf\x8a!"},
  };
  for (const FieldCase& c : cases) {
    SCOPED_TRACE(c.typed);
    useEvents(c.typed);
    std::string answer = "not asked";
    EXPECT_EQ(run([&] { answer = inputField("Name", true); }), -1);
    EXPECT_EQ(answer, c.expected);
  }
}

TEST_F(KeyboardTest, CommaOutsideQuotesAsksAgain) {
  useEvents("type a,b\nkey enter\ntype \"x\" y\nkey enter\ntype ok\nkey enter");
  std::string answer;
  EXPECT_EQ(run([&] { answer = inputField("File", false); }), -1);
  EXPECT_EQ(answer, "ok");
  EXPECT_EQ(transcript(), "Filea,b\nRedo from start\nFile\"x\" y\nRedo from start\nFileok\n");
}

// A comma inside double quotes within the line is part of it; one after the quotes close, or
// in a quote left open, is judged as it stands.
TEST_F(KeyboardTest, CommaInsideQuotesIsKept) {
  struct CommaCase {
    const char* typed;
    const char* answer;
    const char* transcript;
  };
  const CommaCase cases[] = {
      {"python3 -c \"print(1, 2)\"", "python3 -c \"print(1, 2)\"",
       "Filepython3 -c \"print(1, 2)\"\n"},
      {"echo \"a,b\" c,d", "ok", "Fileecho \"a,b\" c,d\nRedo from start\nFileok\n"},
      {"echo \"a\" \"b,c\"", "echo \"a\" \"b,c\"", "Fileecho \"a\" \"b,c\"\n"},
      {"echo \"open, still", "echo \"open, still", "Fileecho \"open, still\n"},
  };
  for (const CommaCase& c : cases) {
    SCOPED_TRACE(c.typed);
    useEvents(std::string("type ") + c.typed + "\nkey enter\ntype ok\nkey enter");
    std::string answer;
    const size_t before = transcript().size();
    EXPECT_EQ(run([&] { answer = inputField("File", false); }), -1);
    EXPECT_EQ(answer, c.answer);
    EXPECT_EQ(transcript().substr(before), c.transcript);
  }
}

TEST_F(KeyboardTest, PromptAndQuestionMarkInTranscript) {
  useEvents("type hello\nkey enter");
  EXPECT_EQ(run([] { inputField("GIF file", true); }), -1);
  EXPECT_EQ(transcript(), "GIF file? hello\n");
}

TEST_F(KeyboardTest, ExtendedKeysAreTwoCharacters) {
  useEvents("key up\nkey down\nkey left\nkey right\nkey enter\nkey esc\nkey P");
  const std::string expected[] = {std::string("\0H", 2),
                                  std::string("\0P", 2),
                                  std::string("\0K", 2),
                                  std::string("\0M", 2),
                                  "\r",
                                  "\x1b",
                                  "P"};
  for (const std::string& key : expected) {
    std::string got;
    while (got.empty()) got = pollKey();
    EXPECT_EQ(got, key);
  }
}

TEST_F(KeyboardTest, BufferHoldsFifteenKeys) {
  useEvents("wait 100000");  // polls find no input for a long while
  int kept = 0;
  for (int i = 0; i < 20; ++i) kept += pushKey(std::string(1, static_cast<char>('a' + i)));
  EXPECT_EQ(kept, kKeyBufferSize);
  std::string all;
  while (keyWaiting()) all += pollKey();
  EXPECT_EQ(all, "abcdefghijklmno");
}

// A paste is longer than the buffer: every key of it still arrives, in order, and a key typed
// while it enters comes after it, not in the middle.
TEST_F(KeyboardTest, ALongPasteEntersWholeAndTypedKeysWaitBehindIt) {
  const std::string line(300, 'x');
  useEvents("paste " + line + "\\nsecond\nkey enter\nwait 1000\n");
  std::string first, second;
  EXPECT_EQ(run([&] {
              first = readConsoleLine();
              second = readConsoleLine();
              readConsoleLine();
            }),
            2);
  EXPECT_EQ(first, std::string(255, 'x')) << "the line editor keeps its 255 characters";
  EXPECT_EQ(second, "second");

  // Typed keys behind a paste that has not entered yet.
  clearKeyBuffer();
  useEvents("wait 100000");
  pasteText(std::string(20, 'p'));
  EXPECT_TRUE(pushKey("k"));
  std::string all;
  while (keyWaiting()) all += pollKey();
  EXPECT_EQ(all, std::string(20, 'p') + "k");
}

TEST(PastedKeys, LineEndsTabsAndTheCharactersOfThePc) {
  const std::pair<const char*, const char*> cases[] = {
      {"a\r\nb\nc\rd", "a\rb\rc\rd"},                // every line end is one Enter
      {"\r\n\r\n", "\r\r"},                          // empty lines stay
      {"x\ty", "x\ty"},                              // a tab is Tab
      {"bell\a esc\x1b.", "bell esc."},              // other controls are dropped
      {"caf\xc3\xa9 \xe2\x94\x80", "caf\x82 \xc4"},  // code page 437: e acute, a line
      {"no \xf0\x9f\x98\x80 face", "no  face"},      // no such character on a PC
      // The symbols the PC shows for control codes would type Esc, Ctrl+U, Enter, Ctrl+C, DEL:
      {"see this \xe2\x86\x90[201~\xc2\xa7touch PWNED\xe2\x99\xaa\xe2\x99\xa5\xe2\x8c\x82",
       "see this [201~touch PWNED"},
      {"A\xc2\x82\xc2\x9b"
       "B\x7f\x82\xb3",
       "AB"},  // C1 controls, DEL, bytes not UTF-8
  };
  for (const auto& [text, keys] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(pastedKeys(text), keys);
  }
}

// A paste that types a control key at the interpreter's prompt would run or clear the line:
// the symbols of the control codes are not typed there, and the line ends only where the
// paste's line ends.
TEST_F(KeyboardTest, APasteTypesNoControlKeyAtThePrompt) {
  useEvents(
      "paste ab\xe2\x99\xaa\xe2\x86\x90\xe2\x97\x98"
      "cd\xe4\xb8\xad\\n\nwait 1000\n");
  std::string line;
  EXPECT_EQ(run([&] {
              line = readConsoleLine();
              readConsoleLine();
            }),
            2);
  EXPECT_EQ(line, "abcd");

  // The events file's bytes: a paste carries no control and nothing that is not UTF-8.
  useEvents("paste \\x41\\x82\\x12\\x7f\\xc2\\x9b\\xb3\\x42\\xc3\\xa9\\n\nwait 1000\n");
  EXPECT_EQ(run([&] {
              line = readConsoleLine();
              readConsoleLine();
            }),
            2);
  EXPECT_EQ(line, "AB\x82");
}

// A paste waits whole, however long, and Ctrl+Break drops what is left of it.
TEST_F(KeyboardTest, APasteOfAnyLengthEntersWholeAndCtrlBreakEndsIt) {
  std::string text;
  for (int n = 0; n < 31000; ++n) text += "line " + std::to_string(n % 10) + "\n";
  useEvents("wait 100000");
  pasteText(text);
  std::string keys;
  while (keyWaiting()) keys += pollKey();
  EXPECT_EQ(keys.size(), text.size());
  EXPECT_EQ(keys, pastedKeys(text));

  pasteText(text);
  pushKey("k");
  EXPECT_EQ(pollKey(), "l");
  pushKey(extendedKey(0));
  EXPECT_EQ(pollKey(), extendedKey(0));
  EXPECT_EQ(pollKey(), "k") << "a key typed behind the paste stays";
  EXPECT_FALSE(keyWaiting());
}

TEST_F(KeyboardTest, SleepEndsAfterItsTimeOrAtAKeyWhichItTakes) {
  useEvents("wait 10000\nkey a\nkey b");
  double start = clockSeconds();
  EXPECT_EQ(run([] { sleepSeconds(2); }), -1);
  EXPECT_NEAR(clockSeconds() - start, 2.0, 0.01);

  start = clockSeconds();
  EXPECT_EQ(run([] { sleepSeconds(0); }), -1);  // waits for the key after the wait line
  EXPECT_GE(clockSeconds() - start, 8.0 - 0.01);
  EXPECT_EQ(pollKey(), "b");  // "a" ended the sleep and was taken
}

TEST_F(KeyboardTest, WaitingForAKeyWhenEventsRunOutEndsTheRun) {
  useEvents("type x");
  EXPECT_EQ(run([] { sleepSeconds(0); }), -1);
  EXPECT_EQ(run([] { sleepSeconds(0); }), 2);
}

}  // namespace
}  // namespace zavo
