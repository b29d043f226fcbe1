// The terminal's feed of host output against libvterm alone on the same bytes, fed in the
// pieces the session reads (256 KB at most), the screen drawn once a piece: plain lines as `seq`
// and `cat` print them, lines with coloured words, and a full-screen colour repaint. Interleaved
// rounds; the least and the median of each.
//
// Usage: bench_terminal [ROUNDS]   (default 5)
#include <vterm.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "console/display/vga.h"
#include "console/terminal/terminal.h"
#include "shell/program.h"

namespace {

using namespace zavo;

constexpr size_t kPiece = 256 * 1024;

std::string seqLines(int count) {
  std::string out;
  for (int n = 1; n <= count; ++n) out += std::to_string(n) + "\r\n";
  return out;
}

std::string textLines(size_t bytes) {
  std::string out;
  unsigned state = 1;
  while (out.size() < bytes) {
    const int length = int(20 + state % 60);
    for (int i = 0; i < length; ++i) {
      state = state * 1103515245u + 12345u;
      out += char('a' + (state >> 16) % 26);
      if ((state >> 8) % 7 == 0) out += ' ';
    }
    out += "\r\n";
  }
  return out;
}

// Text lines with coloured words, as `grep --color` or `ls --color` print them: a word in three
// in one of the eight colours (bold now and then), each ended by a reset.
std::string colouredLines(size_t bytes) {
  std::string out;
  unsigned state = 7;
  const auto next = [&state] {
    state = state * 1103515245u + 12345u;
    return state >> 16;
  };
  while (out.size() < bytes) {
    const int words = int(3 + next() % 10);
    for (int word = 0; word < words; ++word) {
      const bool coloured = next() % 3 == 0;
      if (coloured) {
        out += next() % 4 == 0 ? "\x1b[1;3" : "\x1b[3";
        out += char('1' + next() % 7);
        out += 'm';
      }
      const int length = int(2 + next() % 8);
      for (int i = 0; i < length; ++i) out += char('a' + next() % 26);
      if (coloured) out += "\x1b[0m";
      out += ' ';
    }
    out += "\r\n";
  }
  return out;
}

std::string repaints(int frames) {
  std::string out;
  for (int frame = 0; frame < frames; ++frame) {
    out += "\x1b[H";
    for (int row = 0; row < 30; ++row) {
      out += "\x1b[" + std::to_string(row + 1) + ";1H";
      for (int column = 0; column < 80; ++column)
        out += "\x1b[" + std::to_string(40 + (row + column + frame) % 8) + "m ";
    }
    out += "\x1b[0m";
  }
  return out;
}

int ignoreLine(int, const VTermScreenCell*, void*) {
  return 1;
}

void libvtermAlone(const std::string& bytes) {
  VTerm* vt = vterm_new(30, 80);
  vterm_set_utf8(vt, 1);
  VTermScreen* screen = vterm_obtain_screen(vt);
  static const VTermScreenCallbacks callbacks = {nullptr, nullptr, nullptr,    nullptr,
                                                 nullptr, nullptr, ignoreLine, nullptr};
  vterm_screen_set_callbacks(screen, &callbacks, nullptr);
  vterm_screen_set_damage_merge(screen, VTERM_DAMAGE_SCROLL);
  vterm_screen_reset(screen, 1);
  for (size_t at = 0; at < bytes.size(); at += kPiece) {
    vterm_input_write(vt, bytes.data() + at, std::min(kPiece, bytes.size() - at));
    vterm_screen_flush_damage(screen);
  }
  vterm_free(vt);
}

void zavoTerminal(const std::string& bytes, bool floods) {
  openTerminal();
  setTerminalFloods(floods);
  for (size_t at = 0; at < bytes.size(); at += kPiece) {
    feedTerminal(std::string_view(bytes).substr(at, kPiece));
    drawTerminal();
  }
  closeTerminal();
}

double seconds(const std::function<void()>& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  resetProgramState();
  setScreenMode(12);
  struct Payload {
    const char* name;
    std::string bytes;
  };
  const Payload payloads[] = {
      {"seq 1 1000000", seqLines(1000000)},
      {"20 MB of text lines", textLines(20u << 20)},
      {"coloured lines", colouredLines(9500000)},
      {"colour repaint x200", repaints(200)},
  };
  std::printf("%-22s %10s  %-26s %-26s %-26s\n", "payload", "MB", "libvterm alone (min/med s)",
              "zavo, layout off", "zavo, layout on");
  for (const Payload& payload : payloads) {
    std::vector<double> alone, off, on;
    for (int round = 0; round < rounds; ++round) {
      alone.push_back(seconds([&] { libvtermAlone(payload.bytes); }));
      off.push_back(seconds([&] { zavoTerminal(payload.bytes, false); }));
      on.push_back(seconds([&] { zavoTerminal(payload.bytes, true); }));
    }
    const auto line = [](std::vector<double> v) {
      std::sort(v.begin(), v.end());
      char text[64];
      std::snprintf(text, sizeof text, "%.3f / %.3f", v.front(), v[v.size() / 2]);
      return std::string(text);
    };
    std::printf("%-22s %10.1f  %-26s %-26s %-26s\n", payload.name,
                double(payload.bytes.size()) / 1e6, line(alone).c_str(), line(off).c_str(),
                line(on).c_str());
  }
  resetProgramState();
  return 0;
}
