// The machine switched off and on: after a session that touched every part of the machine (a
// host program in the terminal, a film, a recording, a picture, the desktop, the settings), one
// reset puts every part back as it was after the reset before, and the check that says so is
// one that sees a part left out.
#include "console/machine.h"

#include <memory>
#include <string>
#include <vector>

#include "console/capture/video.h"
#include "console/display/text.h"
#include "console/display/vga.h"
#include "console/dos/dosnames.h"
#include "console/dos/files.h"
#include "console/events/recorder.h"
#include "console/input/keyboard.h"
#include "console/input/mouse.h"
#include "console/input/pagekeys.h"
#include "console/input/watch.h"
#include "console/interpreter/interpreter.h"
#include "console/machine_part.h"
#include "console/services.h"
#include "console/stop.h"
#include "console/terminal/terminal.h"
#include "desktop/state.h"
#include "gif/gif.h"
#include "shell/program.h"
#include "shell/state.h"
#include "tests/support/harness.h"

namespace zavo {
namespace {

using testing::ProgramTest;

struct Copy {
  MachinePartLink* part;
  std::shared_ptr<const void> image;
};

std::vector<Copy> copyEveryPart() {
  std::vector<Copy> copies;
  for (MachinePartLink* part = firstMachinePart(); part; part = part->next())
    copies.push_back({part, part->copy()});
  return copies;
}

std::vector<std::string> partsNotAsCopied(const std::vector<Copy>& copies) {
  std::vector<std::string> names;
  for (const Copy& copy : copies)
    if (!copy.part->sameAs(copy.image.get())) names.push_back(copy.part->name());
  return names;
}

bool takeNothing(std::string_view) {
  return false;
}
void hearNothing() {}

class MachineTest : public ProgramTest {
 protected:
  // A session that leaves something behind in every part.
  void dirtyEveryPart() {
    std::string colours;
    for (int n = 0; n < 2000; ++n)
      colours += "\x1b[3" + std::to_string(n % 8) + "mline " + std::to_string(n) + "\x1b[0m\r\n";
    writeFile("colours.txt", colours);
    copySample("zavo.gif");
    copySample("zavo.dat");
    // A watch there before the recorder's, which it gives back when it ends.
    Watch.wheel = [](int) {};
    ASSERT_TRUE(startRecording((dir / "session.events").string(), "2000-01-01 00:00:00", 1000000));
    ASSERT_FALSE(startVideo((dir / "clip.gif").string(), Film::Clip).has_value());
    startVideo((dir / "film.mkv").string(), Film::Session);  // made or refused, either is kept
    ASSERT_TRUE(startWavRecording((dir / "sound.wav").string()));
    // At the prompt: a program floods the terminal with colour while keys are typed ahead, the
    // history is paged, text is dragged over, and EXIT ends it with a button held.
    useEvents(
        "type cat colours.txt\nkey enter\ntype ahead\nkey enter\nwait 3000\nwheel 3\n"
        "move 8 8\ndown left\nmove 200 40\nup left\ndown right\ntype exit\nkey enter\n"
        "wait 1000\n");
    EXPECT_EQ(run(runInteractiveShell), -1) << transcript();
    setAlternateScroll(false);
    // A terminal left open, its history full of what it was given.
    openTerminal();
    feedTerminal(colours);
    createDesktop();
    showGifPicture("zavo.gif");
    Shell.desktopStarted = true;
    Settings.contact = "someone else";
    openFile("OPEN.TXT", FileMode::output, 3);
    playMusic("T200 O2 L8 C");
    randomNumber();
    pushKey("q");
    mouseMoveTo(300, 200);
    PageKeys.take = takeNothing;
    ScrollWatch.topRowLeaving = hearNothing;
    requestStop(15);
    setCursor(2, 1);
    printText(std::string(size_t(Vga.textColumns), 'x'));  // a wrap pending
  }
};

// Each part of the machine differs from its copy after the session, and every one is back after
// the one reset.
TEST_F(MachineTest, OneResetPutsEveryPartBack) {
  const std::vector<Copy> copies = copyEveryPart();
  EXPECT_TRUE(partsNotAsCopied(copies).empty());
  dirtyEveryPart();
  // The transcript belongs to the run around the machine: the reset empties it and keeps it.
  std::vector<std::string> untouched;
  for (const Copy& copy : copies)
    if (copy.part->sameAs(copy.image.get()) && std::string(copy.part->name()) != "transcript")
      untouched.push_back(copy.part->name());
  EXPECT_EQ(untouched, std::vector<std::string>{}) << "the session left these as they were\n"
                                                   << transcript();
  resetMachine();
  EXPECT_EQ(partsNotAsCopied(copies), std::vector<std::string>{});
  EXPECT_EQ(transcript(), "");
  // What was under way was finished, not dropped: the files are whole.
  EXPECT_NE(readFile("session.events").find("\npoll "), std::string::npos);
  EXPECT_EQ(readFile("clip.gif").substr(0, 6), "GIF89a");
  EXPECT_EQ(readFile("clip.gif").back(), ';');
  EXPECT_EQ(readFile("sound.wav").substr(0, 4), "RIFF");
  EXPECT_TRUE(fileExists("OPEN.TXT"));
}

// A reset that leaves out any one part is seen: that part, and only that one, is not back.
TEST_F(MachineTest, APartLeftOutOfTheResetIsSeen) {
  const std::vector<Copy> copies = copyEveryPart();
  for (const Copy& leftOut : copies) {
    if (std::string(leftOut.part->name()) == "transcript") continue;
    dirtyEveryPart();
    for (MachinePartLink* part = firstMachinePart(); part; part = part->next())
      if (part != leftOut.part) part->reset();
    EXPECT_EQ(partsNotAsCopied(copies), std::vector<std::string>{leftOut.part->name()});
    resetMachine();
    EXPECT_EQ(partsNotAsCopied(copies), std::vector<std::string>{});
  }
}

// The parts reset from the highest layer down: what a part closes may still use those below.
TEST_F(MachineTest, PartsResetFromTheHighestLayerDown) {
  const MachinePartLink* first = firstMachinePart();
  ASSERT_NE(first, nullptr);
  for (const MachinePartLink* part = first; part->next(); part = part->next())
    EXPECT_GE(part->layer(), part->next()->layer())
        << part->name() << " before " << part->next()->name();
}

}  // namespace
}  // namespace zavo
