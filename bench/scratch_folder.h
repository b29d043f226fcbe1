// A working folder of a benchmark's own, made in the temporary folder and entered for the
// whole run, then left and removed: the benchmark writes the files it needs into it.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace zavo {

struct ScratchFolder {
  explicit ScratchFolder(const std::string& name)
      : previous(std::filesystem::current_path()),
        path(std::filesystem::temp_directory_path() / (name + "-" + std::to_string(getpid()))) {
    std::filesystem::create_directories(path);
    std::filesystem::current_path(path);
  }
  ~ScratchFolder() {
    std::filesystem::current_path(previous);
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  std::filesystem::path previous, path;
};

}  // namespace zavo
