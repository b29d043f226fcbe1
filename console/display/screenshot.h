// Screenshots: the shown picture as an 8-bit RGB PNG at the mode's own size.
#pragma once

#include <filesystem>

namespace zavo {

// Throws std::runtime_error when the file cannot be written.
void saveScreenshot(const std::filesystem::path& path);

}  // namespace zavo
