#pragma once
// Files beside the program: the folder that holds the settings file and the
// "Score" and "Skin" folders, and the GBK text of files shared with the
// original platform.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace pool {

// The program's folder as the game uses it: where "Velurio.ini", "Score" and
// "Skin" live. Set once at start-up.
const std::filesystem::path& ProgramFolder();
void SetProgramFolder(const std::filesystem::path& folder);

// The folder of the executable when it can be written and is not an
// installed copy (a build tree, a copied folder); otherwise the user's data
// folder ($XDG_DATA_HOME, or ~/.local/share, with "deskpool" inside). An
// installed copy has its desktop entry at ../share/applications/deskpool.desktop.
// Empty strings stand for unset variables.
std::filesystem::path ChooseProgramFolder(const std::filesystem::path& executableFolder,
                                          const std::string& xdgDataHome, const std::string& home);

// Creates "Score" and "Skin" under the program's folder when they are
// missing. Returns false if either could not be created; the game still runs.
bool CreateGameFolders();

std::filesystem::path ScoreFolder();
std::filesystem::path SkinFolder();

// Text conversion between the game's UTF-8 strings and GBK (code page 936)
// bytes in files. Nothing on failure (invalid input).
std::optional<std::string> Utf8ToGbk(std::string_view utf8);
std::optional<std::string> GbkToUtf8(std::string_view gbk);

} // namespace pool
