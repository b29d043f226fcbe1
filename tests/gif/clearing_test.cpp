// What a clear leaves after random pictures and drawings, against a plain model that clears the
// whole screen. The pictures declare heights smaller and larger than their data, stand at every
// position (across both edges, below the screen), are interlaced or not, and some are cut short.
// Between them come the clears (mode sets, CLS of the screen and of a viewport, the error
// screen's steps, the next picture's background) and drawings of every kind.
//
// Each sequence runs twice from a fresh display: once as it is, and once as the model, with the
// display made to forget before every step what it knows of the pixels written (frameVersion
// bumped alone, as a writer outside the display does), so that every clear there fills all it
// covers. The whole frame buffer, the part the mode does not show included, must agree after
// every step; a picture must leave the very buffer it leaves when shown alone on a fresh
// display, and a mode set a buffer of zeros.
#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "console/display/text.h"
#include "console/display/vga.h"
#include "console/dos/files.h"
#include "gif/gif.h"
#include "tests/support/harness.h"
#include "tools/gifwriter.h"

namespace zavo {
namespace {

using Buffer = std::vector<uint8_t>;

Buffer wholeBuffer() {
  return {std::begin(Vga.pixels), std::end(Vga.pixels)};
}

// A picture whose data hold dataRows rows of its width, whatever height it declares; cut, when
// not 0, keeps only that many bytes of its image data.
struct RandomPicture {
  int left, top, width, height, dataRows;
  bool interlaced;
  int background;
  int minCodeSize;
  bool flat;  // long runs of one colour, so that long strings (and their spills) are drawn
  size_t cut;
  uint32_t seed;
};

std::string pictureBytes(const RandomPicture& r) {
  std::mt19937 random(r.seed);
  GifPicture p;
  p.left = r.left, p.top = r.top, p.width = r.width, p.height = r.height;
  p.interlaced = r.interlaced;
  p.background = r.background;
  p.minCodeSize = r.minCodeSize;
  for (int i = 0; i < 256 * 3; ++i) p.palette.push_back(static_cast<uint8_t>(random()));
  std::vector<uint8_t> data(size_t(r.width) * size_t(r.dataRows));
  const int colours = 1 << r.minCodeSize;
  uint8_t colour = 0;
  for (auto& pixel : data) {
    if (!r.flat || random() % 97 == 0) colour = static_cast<uint8_t>(random() % colours);
    pixel = colour;
  }
  p.useCodeStream = true;
  if (r.cut == 0) {
    p.codeStream = encodeLzw(data, r.minCodeSize);
    return writeGif(p);
  }
  GifPicture header = p;
  header.terminator = header.trailer = false;
  const size_t headerSize = writeGif(header).size();
  p.codeStream = encodeLzw(data, r.minCodeSize);
  std::string bytes = writeGif(p);
  bytes.resize(std::min(bytes.size(), headerSize + r.cut));
  return bytes;
}

RandomPicture randomPicture(std::mt19937& random) {
  auto in = [&](int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random);
  };
  RandomPicture r{};
  r.left = in(0, 5) == 0 ? in(300, 340) : in(0, 280);
  r.top = in(0, 5) == 0 ? in(180, 215) : in(0, 190);
  r.width = in(0, 9) == 0 ? in(300, 420) : in(1, 90);
  r.height = in(0, 6) == 0 ? in(150, 260) : in(1, 40);
  switch (in(0, 2)) {
    case 0:
      r.dataRows = r.height;
      break;
    case 1:
      r.dataRows = in(0, r.height);
      break;
    default:
      r.dataRows = r.height + in(1, 240);
      break;
  }
  r.interlaced = in(0, 2) == 0;
  r.background = in(0, 3) == 0 ? in(1, 255) : 0;
  r.minCodeSize = in(0, 3) == 0 ? in(2, 7) : 8;
  r.flat = in(0, 1) == 0;
  r.cut = in(0, 4) == 0 ? size_t(in(1, 2000)) : 0;
  r.seed = static_cast<uint32_t>(random());
  return r;
}

enum class Kind {
  picture,
  mode13,
  mode12,
  textModeAndBack,
  cls,
  viewportCls,
  errorScreen,
  text,
  plot,
  line,
  box,
  fill,
  circle,
  block,
  videoByte,
  count
};

struct Step {
  Kind kind;
  int picture;    // of Kind::picture: an index into the pictures
  int values[6];  // the step's numbers, each 0-999
};

// The error recovery's screen, drawn over whatever the failure left.
void errorScreenSteps() {
  clearScreen(2);
  setTextColour(4);
  printLine("ZAVO Has Encountered An Error");
  setTextColour(15);
  printLine("Sorry, Please report this bug to: nobody");
  printLine("");
  setTextColour(9);
  printLine("Press Any Key To Return To The Gui");
}

class ClearingTest : public testing::ProgramTest {
 protected:
  std::vector<std::string> pictures;
  std::vector<Buffer> alone;  // each picture's buffer when shown on a fresh display
  std::vector<int> aloneError;

  // The runtime error (0 for none) of the step, which leaves every file closed.
  int apply(const Step& step) {
    const int* v = step.values;
    // Places from a little off the screen to a little past it, in the mode's own size.
    auto x = [&](int n) { return float(v[n] % (Vga.width + 60) - 30); };
    auto y = [&](int n) { return float(v[n] % (Vga.height + 60) - 30); };
    const int colour = v[5] % 4 == 0 ? 0 : v[5];
    const int error = testing::errorRaisedBy([&] {
      switch (step.kind) {
        case Kind::picture:
          writeFile("P.GIF", pictures[size_t(step.picture)]);
          run([] { showGifPicture("P.GIF"); });
          break;
        case Kind::mode13:
          setScreenMode(13);
          break;
        case Kind::mode12:
          setScreenMode(12);
          break;
        case Kind::textModeAndBack:
          setScreenMode(0);
          printText("text on a page");
          setScreenMode(12);
          break;
        case Kind::cls:
          clearScreen();
          break;
        case Kind::viewportCls: {
          const int first = 1 + v[0] % Vga.textRows;
          const int last = first + v[1] % (Vga.textRows - first + 1);
          setTextViewport(first, last);
          clearScreen(2);
          setTextViewport(1, Vga.textRows);
          break;
        }
        case Kind::errorScreen:
          errorScreenSteps();
          break;
        case Kind::text:
          // From a place of its own, so that no wrap is left pending from before; the last
          // row's line end scrolls the screen.
          setCursor(1 + v[0] % Vga.textRows, 1 + v[1] % Vga.textColumns);
          setTextColour(v[5]);
          printLine(std::string(size_t(v[2] % 120), char('A' + v[3] % 26)));
          break;
        case Kind::plot:
          plot(x(0), y(1), colour);
          break;
        case Kind::line:
          drawLine(x(0), y(1), x(2), y(3), colour);
          break;
        case Kind::box:
          drawBox(x(0), y(1), x(2), y(3), colour);
          break;
        case Kind::fill:
          fillBox(x(0), y(1), x(2), y(3), colour);
          break;
        case Kind::circle:
          drawCircle(x(0), y(1), float(v[2] % 300), colour);
          break;
        case Kind::block: {
          std::vector<int16_t> block(2 + 40 * 40);
          const float left = float(v[0] % (Vga.width - 40)), top = float(v[1] % (Vga.height - 40));
          captureBlock(left, top, left + float(v[2] % 40), top + float(v[3] % 40), block);
          putBlock(float(v[4] % (Vga.width - 40)), float(v[5] % (Vga.height - 40)), block);
          break;
        }
        case Kind::videoByte:
          writeVideoByte((v[0] * 1000 + v[1]) % 64100, v[5] | 1);
          break;
        case Kind::count:
          break;
      }
    });
    closeAllFiles();
    return error;
  }

  // The buffer after each step, and each step's error.
  std::vector<std::pair<Buffer, int>> runSequence(const std::vector<Step>& steps, bool model) {
    resetVga();
    std::vector<std::pair<Buffer, int>> after;
    for (const Step& step : steps) {
      if (model) ++Vga.frameVersion;
      const int error = apply(step);
      after.emplace_back(wholeBuffer(), error);
    }
    return after;
  }

  void addPicture(const RandomPicture& r) {
    pictures.push_back(pictureBytes(r));
    resetVga();
    aloneError.push_back(apply({Kind::picture, int(pictures.size() - 1), {}}));
    alone.push_back(wholeBuffer());
  }
};

// Where two buffers differ: how many pixels, and the first of them.
std::string difference(const Buffer& got, const Buffer& want) {
  size_t count = 0, first = 0;
  for (size_t i = got.size(); i-- > 0;) {
    if (got[i] != want[i]) ++count, first = i;
  }
  if (count == 0) return "";
  return std::to_string(count) + " pixels differ, the first at byte " + std::to_string(first) +
         " (" + std::to_string(int(got[first])) + " where the model has " +
         std::to_string(int(want[first])) + ")";
}

TEST_F(ClearingTest, ClearsAfterRandomPicturesAndDrawingsMatchWholeClears) {
  // Pictures of 40 columns declaring 5 rows at (10, 10) with data for 60, plain and interlaced,
  // and a small one on background 0 to follow them; then a batch at random.
  addPicture({10, 10, 40, 5, 60, false, 0, 8, false, 0, 1});
  addPicture({10, 10, 40, 5, 60, true, 0, 8, false, 0, 2});
  addPicture({100, 100, 20, 10, 10, false, 0, 8, false, 0, 3});
  std::mt19937 random(20270103);
  while (pictures.size() < 60) addPicture(randomPicture(random));

  // Each clear after each of the two tall pictures, then sequences at random.
  std::vector<std::vector<Step>> sequences;
  for (const int picture : {0, 1}) {
    for (const Kind clear : {Kind::mode13, Kind::mode12, Kind::textModeAndBack, Kind::cls,
                             Kind::viewportCls, Kind::errorScreen}) {
      sequences.push_back({{Kind::picture, picture, {}}, {clear, 0, {600, 9, 0, 0, 0, 0}}});
    }
    sequences.push_back({{Kind::picture, picture, {}}, {Kind::picture, 2, {}}});
  }
  for (int n = 0; n < 40; ++n) {
    std::vector<Step> steps;
    for (int k = 0; k < 24; ++k) {
      Step step{};
      // Half the steps are pictures, so that clears follow pictures often.
      step.kind = random() % 2 == 0 ? Kind::picture : Kind(1 + random() % (int(Kind::count) - 1));
      step.picture = int(random() % pictures.size());
      for (int& value : step.values) value = int(random() % 1000);
      steps.push_back(step);
    }
    sequences.push_back(steps);
  }

  int failures = 0;
  for (size_t s = 0; s < sequences.size() && failures < 5; ++s) {
    const std::vector<Step>& steps = sequences[s];
    const auto model = runSequence(steps, true);
    const auto got = runSequence(steps, false);
    for (size_t k = 0; k < steps.size(); ++k) {
      const std::string where = "sequence " + std::to_string(s) + ", step " + std::to_string(k) +
                                " (kind " + std::to_string(int(steps[k].kind)) + ")";
      EXPECT_EQ(got[k].second, model[k].second) << where;
      std::string wrong = difference(got[k].first, model[k].first);
      const Kind kind = steps[k].kind;
      if (wrong.empty() && kind == Kind::picture) {
        wrong = difference(got[k].first, alone[size_t(steps[k].picture)]);
        EXPECT_EQ(got[k].second, aloneError[size_t(steps[k].picture)]) << where;
        if (!wrong.empty()) wrong = "against the picture alone: " + wrong;
      }
      if (wrong.empty() && (kind == Kind::mode13 || kind == Kind::mode12))
        wrong = difference(got[k].first, Buffer(got[k].first.size(), 0));
      if (!wrong.empty()) {
        ADD_FAILURE() << where << ": " << wrong;
        ++failures;
        break;
      }
    }
  }
}

}  // namespace
}  // namespace zavo
