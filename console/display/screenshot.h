// Screenshots: the shown picture as an 8-bit RGB PNG at the mode's own size.
#pragma once

#include <filesystem>
#include <vector>

namespace zavo {

// Throws std::runtime_error when the file cannot be written.
void saveScreenshot(const std::filesystem::path& path);

// An encoded picture written whole: into a temporary beside path (the same folder, so that the
// rename is atomic), then renamed over it. Whoever waits for the file -- a test, a viewer --
// sees no file or all of it, never a part. The temporary is gone again when anything fails.
// Throws std::runtime_error.
void writeScreenshotFile(const std::filesystem::path& path,
                         const std::vector<unsigned char>& bytes);

}  // namespace zavo
