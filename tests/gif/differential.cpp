// showGifPicture against giflib on many pictures, from our own writer and from two real
// encoders (ImageMagick's GIF87 output and netpbm's pamtogif): the visible 320x200 screen and
// the palette must agree pixel for pixel.
//
// giflib gives the image; where it lands on the screen follows our decoder's raster walk (the
// interlace passes, the columns from 320 on dropped, the stop once a row change reaches row
// 200). That walk is modelled here row by row. It is exact unless a single LZW string runs from
// the stopping row through every later row of its pass, so the tall interlaced pictures below
// are tall enough (300 rows or more) that no string can.
#include <gif_lib.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "console/display/vga.h"
#include "gif/gif.h"
#include "tests/support/harness.h"
#include "tools/gifwriter.h"

namespace zavo {
namespace {

enum class Encoder { writer, imageMagick, pamtogif };
enum class Content { flat, gradient, noisy };

struct Case {
  const char* name;
  Encoder encoder;
  int width, height;
  int colours;  // 2-256
  bool interlaced;
  // Writer pictures: what the pixels look like, and the header details we choose.
  Content content = Content::noisy;
  int left = 0, top = 0;
  int background = 0;
  int extensions = 0;
  int subBlockSize = 255;
  bool clearWhenFull = true;
  // ImageMagick and pamtogif pictures: ImageMagick's source image, without the size.
  const char* source = nullptr;
  bool globalTable = true;
};

// Real encoders get their source from ImageMagick's generators; -seed keeps plasma and noise
// the same from run to run.
constexpr const char* kPlasma = "-seed 11 plasma:fractal";
constexpr const char* kPlasmaNoise = "-seed 12 plasma:fractal -seed 13 +noise Gaussian";
constexpr const char* kNoise = "xc:gray -seed 14 +noise Random";
constexpr const char* kGradient = "gradient:navy-orange";
constexpr const char* kArtwork =
    "xc:navy +antialias -fill gold -draw \"rectangle 20,15 300,180\" "
    "-fill crimson -draw \"circle 400,300 470,380\" -fill white -draw \"rectangle 0,190 799,205\"";

const Case kCases[] = {
    // name, encoder, width, height, colours, interlaced, then the details
    {"WriterOnePixel", Encoder::writer, 1, 1, 2, false, Content::flat},
    {"WriterTinyNoisy", Encoder::writer, 7, 5, 4, false},
    {"WriterScreenNoisy", Encoder::writer, 320, 200, 256, false},
    {"WriterScreenNoisyInterlaced", Encoder::writer, 320, 200, 256, true},
    {"WriterOneMoreEachWay", Encoder::writer, 321, 201, 16, false},
    {"WriterWideTall", Encoder::writer, 400, 300, 256, false},
    {"WriterWideTallFlatInterlaced", Encoder::writer, 400, 300, 16, true, Content::flat},
    {"WriterGradientInterlaced", Encoder::writer, 640, 480, 256, true, Content::gradient},
    {"WriterPhotoSize", Encoder::writer, 1024, 768, 256, false},
    {"WriterArtworkInterlaced", Encoder::writer, 1024, 768, 8, true, Content::flat},
    {"WriterAcrossBothEdges", Encoder::writer, 100, 50, 32, false, Content::noisy, 250, 170, 5},
    {"WriterInterlacedAtTop10", Encoder::writer, 64, 37, 64, true, Content::noisy, 30, 10, 9},
    {"WriterInterlacedHeight1", Encoder::writer, 13, 1, 4, true},
    {"WriterInterlacedHeight2", Encoder::writer, 13, 2, 4, true, Content::noisy, 0, 10},
    {"WriterInterlacedHeight3", Encoder::writer, 13, 3, 4, true},
    {"WriterInterlacedHeight5", Encoder::writer, 13, 5, 8, true},
    {"WriterInterlacedHeight9", Encoder::writer, 13, 9, 8, true},
    {"WriterExtensions", Encoder::writer, 90, 60, 128, false, Content::gradient, 3, 4, 1, 3},
    {"WriterOneByteSubBlocks", Encoder::writer, 50, 40, 32, true, Content::noisy, 0, 0, 0, 0, 1},
    {"WriterFrozenTable", Encoder::writer, 400, 260, 256, false, Content::noisy, 0, 0, 0, 0, 255,
     false},
    {"WriterFrozenTableFlat", Encoder::writer, 1024, 400, 4, false, Content::gradient, 0, 0, 0, 0,
     255, false},
    {"WriterNoGlobalTable", Encoder::writer, 60, 40, 16, false, Content::noisy, 5, 6, 7, 0, 255,
     true, nullptr, false},

    {"MagickPlasma", Encoder::imageMagick, 320, 200, 256, false},
    {"MagickPhoto", Encoder::imageMagick, 1024, 768, 256, false},
    {"MagickPhotoInterlaced", Encoder::imageMagick, 1024, 768, 256, true},
    {"MagickGradient", Encoder::imageMagick, 400, 300, 64, false},
    {"MagickGradientInterlaced", Encoder::imageMagick, 640, 480, 128, true},
    {"MagickArtwork", Encoder::imageMagick, 800, 600, 4, false},
    {"MagickArtworkInterlaced", Encoder::imageMagick, 800, 600, 16, true},
    {"MagickTwoColours", Encoder::imageMagick, 333, 222, 2, false},
    {"MagickThreeColours", Encoder::imageMagick, 100, 80, 3, false},
    {"MagickFiveColoursInterlaced", Encoder::imageMagick, 37, 13, 5, true},
    {"MagickPureNoise", Encoder::imageMagick, 200, 150, 256, false},
    {"MagickPureNoiseInterlaced", Encoder::imageMagick, 330, 310, 256, true},

    {"PamPlasma", Encoder::pamtogif, 400, 300, 256, false},
    {"PamPlasmaInterlaced", Encoder::pamtogif, 500, 400, 16, true},
    {"PamNoise", Encoder::pamtogif, 320, 200, 256, false},
    {"PamArtwork", Encoder::pamtogif, 800, 600, 6, false},
    {"PamGradientInterlaced", Encoder::pamtogif, 96, 70, 32, true},
};

const char* defaultSource(const Case& c) {
  if (c.source) return c.source;
  if (c.colours <= 16 && c.width >= 800) return kArtwork;
  if (std::strstr(c.name, "Gradient")) return kGradient;
  if (std::strstr(c.name, "Noise")) return kNoise;
  if (std::strstr(c.name, "Photo")) return kPlasmaNoise;
  return kPlasma;
}

int tableBitsFor(int colours) {
  int bits = 0;
  while ((2 << bits) < colours) ++bits;
  return bits;
}

std::vector<uint8_t> writerPixels(const Case& c, std::mt19937& random) {
  std::vector<uint8_t> pixels(static_cast<size_t>(c.width) * c.height);
  for (int y = 0; y < c.height; ++y) {
    for (int x = 0; x < c.width; ++x) {
      int value = 0;
      switch (c.content) {
        case Content::flat:
          value = (x / 37 + (y / 23) * 3) % c.colours;
          break;
        case Content::gradient:
          value = (x + 2 * y) * c.colours / (c.width + 2 * c.height);
          break;
        case Content::noisy:
          value = static_cast<int>(random() % c.colours);
          break;
      }
      pixels[static_cast<size_t>(y) * c.width + x] = static_cast<uint8_t>(value);
    }
  }
  return pixels;
}

GifPicture writerPicture(const Case& c) {
  std::mt19937 random(std::hash<std::string>{}(c.name) & 0xFFFFFFFF);
  GifPicture picture;
  picture.globalTable = c.globalTable;
  picture.tableBits = tableBitsFor(c.colours);
  picture.minCodeSize = std::max(2, picture.tableBits + 1);
  // Components with their low two bits set, so that a missing divide by 4 shows.
  picture.palette.resize(3u << (picture.tableBits + 1));
  for (auto& component : picture.palette) component = static_cast<uint8_t>(random());
  picture.background = c.background;
  picture.screenWidth = c.width;
  picture.screenHeight = c.height;
  picture.left = c.left;
  picture.top = c.top;
  picture.width = c.width;
  picture.height = c.height;
  picture.interlaced = c.interlaced;
  picture.pixels = writerPixels(c, random);
  picture.lzw.clearWhenFull = c.clearWhenFull;
  picture.subBlockSize = c.subBlockSize;
  for (int i = 0; i < c.extensions; ++i) {
    GifExtension extension;
    extension.label = static_cast<uint8_t>(0xF9 - i);
    // Every extension carries data: giflib 5.2 misreads one whose label is followed by the
    // empty sub-block, so that case is left to the decoder's own tests.
    extension.subBlocks = {std::string(i % 2 ? 1 : 4, 'x')};
    if (i % 2 == 0) extension.subBlocks.push_back(std::string(255, 'y'));
    picture.extensions.push_back(extension);
  }
  return picture;
}

// Runs a shell command in the test's working folder; the message names it when it fails.
::testing::AssertionResult shell(const std::string& command) {
  const int status = std::system(command.c_str());
  if (status == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "command failed (" << status << "): " << command;
}

bool haveCommand(const char* name) {
  return std::system(("command -v " + std::string(name) + " >/dev/null 2>&1").c_str()) == 0;
}

std::string externalCommand(const Case& c, const std::string& out) {
  const std::string size = std::to_string(c.width) + "x" + std::to_string(c.height);
  const std::string colours = " -colors " + std::to_string(c.colours);
  const std::string dither = c.colours <= 16 ? " +dither" : "";
  const std::string source = "convert -size " + size + " " + defaultSource(c) + colours + dither;
  if (c.encoder == Encoder::imageMagick) {
    return source + (c.interlaced ? " -interlace GIF" : "") + " GIF87:" + out;
  }
  return source + " ppm:- | pamtogif -quiet" + (c.interlaced ? " -interlace" : "") + " > " + out;
}

// What the screen and palette must hold after the picture, worked out from giflib's decoding.
struct Expected {
  std::array<uint8_t, 320 * 200> screen;
  int colourCount = 0;
  uint8_t palette[256][3];
};

// The screen row each stored row of the image lands on, in storage order; the list ends with
// the last row our decoder draws before a row change past row 199 stops it.
std::vector<int> rowWalk(int top, int height, bool interlaced) {
  constexpr int kFirst[5] = {0, 0, 4, 2, 1};
  constexpr int kStep[5] = {0, 8, 8, 4, 2};
  std::vector<int> rows;
  const int yEnd = top + height;
  int y = top, pass = 1;
  for (int stored = 0; stored < height; ++stored) {
    rows.push_back(y);
    if (!interlaced) {
      ++y;
    } else {
      y += kStep[pass];
      while (y >= yEnd && pass < 4) {
        ++pass;
        y = top + kFirst[pass];
      }
    }
    if (y > 199 && stored + 1 < height) break;
  }
  return rows;
}

::testing::AssertionResult decodeWithGiflib(const std::string& path, Expected& expected) {
  int error = 0;
  GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
  if (!gif) return ::testing::AssertionFailure() << "giflib cannot open " << path << ": " << error;
  if (DGifSlurp(gif) != GIF_OK || gif->ImageCount < 1) {
    const int slurpError = gif->Error;
    DGifCloseFile(gif, &error);
    return ::testing::AssertionFailure()
           << "giflib cannot read " << path << ": " << GifErrorString(slurpError);
  }
  const SavedImage& image = gif->SavedImages[0];
  const GifImageDesc& d = image.ImageDesc;
  if (d.ColorMap) {
    DGifCloseFile(gif, &error);
    return ::testing::AssertionFailure() << path << " has a local colour table";
  }
  expected.screen.fill(static_cast<uint8_t>(gif->SBackGroundColor));
  const std::vector<int> rows = rowWalk(d.Top, d.Height, d.Interlace);
  // giflib hands the rows back in display order, interlaced or not.
  for (int y : rows) {
    if (y >= 200) continue;
    const int imageRow = y - d.Top;
    for (int x = d.Left; x < std::min(320, d.Left + d.Width); ++x) {
      expected.screen[y * 320 + x] = image.RasterBits[imageRow * d.Width + (x - d.Left)];
    }
  }
  expected.colourCount = gif->SColorMap ? gif->SColorMap->ColorCount : 0;
  for (int i = 0; i < expected.colourCount; ++i) {
    expected.palette[i][0] = gif->SColorMap->Colors[i].Red / 4;
    expected.palette[i][1] = gif->SColorMap->Colors[i].Green / 4;
    expected.palette[i][2] = gif->SColorMap->Colors[i].Blue / 4;
  }
  DGifCloseFile(gif, &error);
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult sameScreen(const Expected& expected) {
  int wrong = 0;
  std::ostringstream report;
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      const int got = Vga.pixels[y * 320 + x], want = expected.screen[y * 320 + x];
      if (got != want && wrong++ < 8) {
        report << " (" << x << "," << y << ") is " << got << ", giflib " << want << ";";
      }
    }
  }
  if (wrong == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << wrong << " pixels differ:" << report.str();
}

void PrintTo(const Case& c, std::ostream* out) {
  *out << c.name;
}

class GifDifferential : public testing::ProgramTest, public ::testing::WithParamInterface<Case> {};

TEST_P(GifDifferential, ScreenAndPaletteMatchGiflib) {
  const Case& c = GetParam();
  const std::string file = "pic.gif";
  if (c.encoder == Encoder::writer) {
    writeFile(file, writeGif(writerPicture(c)));
  } else {
    ASSERT_TRUE(haveCommand("convert"))
        << "ImageMagick's convert is needed for this test; tools/setup.sh installs it";
    ASSERT_TRUE(c.encoder != Encoder::pamtogif || haveCommand("pamtogif"))
        << "netpbm's pamtogif is needed for this test; tools/setup.sh installs it";
    ASSERT_TRUE(shell(externalCommand(c, file)));
    ASSERT_EQ(readFile(file).substr(0, 6), "GIF87a") << "the encoder wrote another version";
  }

  Expected expected;
  ASSERT_TRUE(decodeWithGiflib((dir / file).string(), expected));

  // Entries the file does not set keep the start palette of the picture screen.
  setScreenMode(13);
  uint8_t startPalette[256][3];
  std::memcpy(startPalette, Vga.palette, sizeof startPalette);
  resetVga();

  ASSERT_EQ(run([&] { showGifPicture(file); }), -1) << "the picture did not return normally";
  ASSERT_EQ(Vga.mode, 13);
  EXPECT_TRUE(sameScreen(expected));
  for (int i = 0; i < 256; ++i) {
    const uint8_t* want = i < expected.colourCount ? expected.palette[i] : startPalette[i];
    for (int k = 0; k < 3; ++k) {
      ASSERT_EQ(Vga.palette[i][k], want[k]) << "palette entry " << i << " component " << k;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Pictures, GifDifferential, ::testing::ValuesIn(kCases),
                         [](const auto& picture) { return std::string(picture.param.name); });

// The writer's pictures are also checked against the pixels it was given, so that a fault
// shared by the writer and our decoder cannot hide behind giflib agreeing with both.
TEST(GifDifferentialWriter, GiflibReadsBackTheWritersPixels) {
  for (const Case& c : kCases) {
    if (c.encoder != Encoder::writer) continue;
    SCOPED_TRACE(c.name);
    const GifPicture picture = writerPicture(c);
    const std::string bytes = writeGif(picture);
    struct Reader {
      const std::string* bytes;
      size_t at;
    } reader{&bytes, 0};
    int error = 0;
    GifFileType* gif = DGifOpen(
        &reader,
        [](GifFileType* g, GifByteType* out, int n) {
          auto* r = static_cast<Reader*>(g->UserData);
          const int give = static_cast<int>(std::min<size_t>(n, r->bytes->size() - r->at));
          std::memcpy(out, r->bytes->data() + r->at, give);
          r->at += give;
          return give;
        },
        &error);
    ASSERT_NE(gif, nullptr);
    ASSERT_EQ(DGifSlurp(gif), GIF_OK);
    const SavedImage& image = gif->SavedImages[0];
    ASSERT_EQ(image.ImageDesc.Width * image.ImageDesc.Height,
              static_cast<int>(picture.pixels.size()));
    EXPECT_EQ(0, std::memcmp(image.RasterBits, picture.pixels.data(), picture.pixels.size()));
    DGifCloseFile(gif, &error);
  }
}

}  // namespace
}  // namespace zavo
