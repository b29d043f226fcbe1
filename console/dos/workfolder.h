// The program's working folder on the host: the one it was started in or given with --dir, or
// its own under the user's data folder, made from the installed samples on first use.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace zavo {

// True when the folder holds the colour file (in any case, as the program finds names).
bool hasColourFile(const std::filesystem::path& folder);

// The samples the program was installed with: beside the program (PREFIX/bin/zavo and
// PREFIX/share/zavo/samples), else in the folder it was built to be installed in.
std::optional<std::filesystem::path> installedSamples();

// $XDG_DATA_HOME/zavo, or ~/.local/share/zavo; nothing when neither variable is set.
std::optional<std::filesystem::path> userWorkingFolder();
// $XDG_CONFIG_HOME/zavo/zavo.ini, or ~/.config/zavo/zavo.ini; nothing without either.
std::optional<std::filesystem::path> userConfigFile();
// $XDG_STATE_HOME/zavo/window, or ~/.local/state/zavo/window: the window's place between runs.
std::optional<std::filesystem::path> userWindowPlaceFile();

// Copies the samples into the folder, making it (and its parents) if needed. Refuses, with a
// message, a folder that already holds a colour file or a file of the samples' names, so
// nothing of the user's is overwritten.
std::optional<std::string> makeWorkingFolder(const std::filesystem::path& samples,
                                             const std::filesystem::path& folder);

}  // namespace zavo
