#include "console/dos/workfolder.h"

#include <cctype>
#include <cstdlib>
#include <system_error>

namespace zavo {

namespace {

namespace fs = std::filesystem;

bool sameNameIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

std::optional<fs::path> homeFolder(const char* variable, const char* fallback) {
  const char* value = std::getenv(variable);
  // A relative value is to be ignored, as for every XDG variable.
  if (value && *value && fs::path(value).is_absolute()) return fs::path(value);
  const char* home = std::getenv("HOME");
  if (home && *home) return fs::path(home) / fallback;
  return std::nullopt;
}

bool isSamplesFolder(const fs::path& folder) {
  std::error_code error;
  return fs::is_regular_file(folder / "zavo.dat", error);
}

}  // namespace

bool hasColourFile(const fs::path& folder) {
  std::error_code error;
  for (fs::directory_iterator entry(folder, error), end; !error && entry != end;
       entry.increment(error)) {
    if (sameNameIgnoringCase(entry->path().filename().string(), "zavo.dat")) return true;
  }
  return false;
}

std::optional<fs::path> installedSamples() {
  std::error_code error;
  const fs::path program = fs::read_symlink("/proc/self/exe", error);
  if (!error) {
    const fs::path beside = program.parent_path().parent_path() / "share" / "zavo" / "samples";
    if (isSamplesFolder(beside)) return beside;
  }
#ifdef ZAVO_INSTALLED_SAMPLES
  if (isSamplesFolder(ZAVO_INSTALLED_SAMPLES)) return fs::path(ZAVO_INSTALLED_SAMPLES);
#endif
  return std::nullopt;
}

std::optional<fs::path> userWorkingFolder() {
  auto data = homeFolder("XDG_DATA_HOME", ".local/share");
  if (!data) return std::nullopt;
  return *data / "zavo";
}

std::optional<fs::path> userConfigFile() {
  auto config = homeFolder("XDG_CONFIG_HOME", ".config");
  if (!config) return std::nullopt;
  return *config / "zavo" / "zavo.ini";
}

std::optional<fs::path> userWindowPlaceFile() {
  auto state = homeFolder("XDG_STATE_HOME", ".local/state");
  if (!state) return std::nullopt;
  return *state / "zavo" / "window";
}

std::optional<std::string> makeWorkingFolder(const fs::path& samples, const fs::path& folder) {
  std::error_code error;
  if (fs::exists(folder, error) && !fs::is_directory(folder, error)) {
    return folder.string() + " is not a folder";
  }
  if (hasColourFile(folder)) return folder.string() + " is already a working folder";
  for (fs::directory_iterator entry(samples, error), end; !error && entry != end;
       entry.increment(error)) {
    if (fs::exists(folder / entry->path().filename(), error)) {
      return (folder / entry->path().filename()).string() + " is in the way";
    }
  }
  if (error) return "cannot read the samples in " + samples.string() + ": " + error.message();
  fs::create_directories(folder, error);
  if (error) return "cannot make " + folder.string() + ": " + error.message();
  // The colour file last: a folder left half made is not taken for a working one.
  for (fs::directory_iterator entry(samples, error), end; !error && entry != end;
       entry.increment(error)) {
    if (entry->path().filename() == "zavo.dat") continue;
    fs::copy(entry->path(), folder / entry->path().filename(), fs::copy_options::recursive, error);
    if (error) return "cannot copy into " + folder.string() + ": " + error.message();
  }
  if (!error) fs::copy_file(samples / "zavo.dat", folder / "zavo.dat", error);
  if (error) return "cannot copy into " + folder.string() + ": " + error.message();
  return std::nullopt;
}

}  // namespace zavo
