/*
 * Each test gets a temporary working folder, a headless backend fed with scripted events, and a
 * capture of what the program prints. SetUp prepares these and resets the program's state,
 * useEvents swaps in a new script before a run, and TearDown undoes it all. Backend and transcript
 * are shared by the whole process, so one fixture can be live at a time.
 */
#include "tests/support/harness.h"

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <random>
#include <sstream>

#include "console/backend.h"
#include "console/backends/headless/headless.h"
#include "console/display/vga.h"
#include "console/error.h"
#include "console/transcript.h"
#include "shell/program.h"

namespace zavo::testing {

namespace {
// Owns the backend that setBackend knows only by raw pointer, so it must outlive that
// registration.
std::unique_ptr<HeadlessBackend> TestBackend;
std::string Transcript;  // what the program printed, as the console's capture gives it
}  // namespace

std::filesystem::path sourceDir() {
  return ZAVO_TEST_SOURCE_DIR;
}

std::string sourceFile(const std::string& name) {
  std::ifstream in(sourceDir() / name);
  EXPECT_TRUE(in) << name;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Gives 0 when nothing was raised; exceptions of other types pass through to the caller.
int errorRaisedBy(const std::function<void()>& fn) {
  try {
    fn();
  } catch (const RuntimeError& error) {
    return error.number();
  }
  return 0;
}

void changeUntilTimesMove(const std::filesystem::path& file, int64_t changed,
                          const std::function<void()>& change) {
  // A change within the clock's granularity can leave the same change time, so it is repeated with
  // pauses of a millisecond; `change` must bear being run many times.
  for (int tries = 0; tries < 2000; ++tries) {
    change();
    struct stat info {};
    if (::stat(file.c_str(), &info) != 0) return;
    if (int64_t{info.st_ctim.tv_sec} * 1'000'000'000 + info.st_ctim.tv_nsec != changed) return;
    ::usleep(1000);
  }
  ADD_FAILURE() << file << ": its change time never moved";
}

void ProgramTest::SetUp() {
  previous_ = std::filesystem::current_path();
  std::random_device seed;
  for (;;) {
    dir = std::filesystem::temp_directory_path() /
          ("zavo-test-" + std::to_string(getpid()) + "-" + std::to_string(seed()));
    // False means the name is already taken, and another random number is tried.
    if (std::filesystem::create_directory(dir)) break;
  }
  std::filesystem::current_path(dir);
  resetProgramState();
  Transcript.clear();
  captureTranscript(&Transcript);
  // Installs a backend even for tests that never supply events.
  useEvents("");
}

void ProgramTest::TearDown() {
  // Unregistered first, so the console never holds a pointer to a destroyed backend.
  setBackend(nullptr);
  TestBackend.reset();
  captureTranscript(nullptr);
  closeTranscript();
  std::filesystem::current_path(previous_);
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
}

void ProgramTest::useEvents(std::string_view eventsText) {
  EventFeed feed(parseEvents(eventsText));
  feed.shotFolder = dir;
  auto next = std::make_unique<HeadlessBackend>(std::move(feed));
  // The new backend is registered before the assignment below destroys the old one; moving the
  // owner leaves the pointer valid.
  setBackend(next.get());
  TestBackend = std::move(next);
}

int ProgramTest::run(const std::function<void()>& fn) {
  try {
    fn();
    // Tells a normal return apart from a ProgramEnd, whose status is returned instead.
    return -1;
  } catch (const ProgramEnd& end) {
    return end.status;
  }
}

int ProgramTest::runWholeProgram() {
  return runZavo();
}

void ProgramTest::writeFile(const std::string& name, std::string_view bytes) {
  std::ofstream out(dir / name, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string ProgramTest::readFile(const std::string& name) const {
  std::ifstream in(dir / name, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

bool ProgramTest::fileExists(const std::string& name) const {
  return std::filesystem::exists(dir / name);
}

void ProgramTest::copySample(const std::string& name) {
  std::filesystem::copy_file(sourceDir() / "samples" / name, dir / name,
                             std::filesystem::copy_options::overwrite_existing);
}

int ProgramTest::pixel(int x, int y) {
  return Vga.pixels[y * Vga.width + x];
}

std::string ProgramTest::transcript() {
  return Transcript;
}

}  // namespace zavo::testing
