#include "platform/Files.h"

#include <cerrno>
#include <iconv.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pool {

namespace {

// Until start-up sets it: the working folder (empty, that is relative paths,
// if even that cannot be read).
std::filesystem::path programFolder = [] {
    std::error_code error;
    return std::filesystem::current_path(error);
}();

std::optional<std::string> Convert(const char* to, const char* from, std::string_view input) {
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return std::nullopt;
    std::string output;
    output.resize(input.size() * 4 + 16);
    char* in = const_cast<char*>(input.data());
    size_t inLeft = input.size();
    char* out = output.data();
    size_t outLeft = output.size();
    bool ok = true;
    while (inLeft > 0) {
        if (iconv(cd, &in, &inLeft, &out, &outLeft) == static_cast<size_t>(-1)) {
            ok = false;
            break;
        }
    }
    // Flush any shift state; GBK has none, but the call is cheap.
    if (ok && iconv(cd, nullptr, nullptr, &out, &outLeft) == static_cast<size_t>(-1))
        ok = false;
    iconv_close(cd);
    if (!ok)
        return std::nullopt;
    output.resize(output.size() - outLeft);
    return output;
}

// A folder the game may keep its files in. access() grants root every
// folder, so the permission bits are asked too: a folder made read-only counts
// as read-only for everyone.
bool Writable(const std::filesystem::path& folder) {
    struct stat info {};
    return !folder.empty() && access(folder.c_str(), W_OK | X_OK) == 0 && stat(folder.c_str(), &info) == 0 &&
           (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0;
}

// An installed copy: the executable in <prefix>/bin with the game's desktop
// entry under <prefix>/share. It never writes beside itself, even when it could.
bool Installed(const std::filesystem::path& executableFolder) {
    std::error_code error;
    return std::filesystem::exists(
        executableFolder.parent_path() / "share" / "applications" / "deskpool.desktop", error);
}

} // namespace

const std::filesystem::path& ProgramFolder() {
    return programFolder;
}

void SetProgramFolder(const std::filesystem::path& folder) {
    programFolder = folder;
}

std::filesystem::path ChooseProgramFolder(const std::filesystem::path& executableFolder,
                                          const std::string& xdgDataHome, const std::string& home) {
    if (Writable(executableFolder) && !Installed(executableFolder))
        return executableFolder;
    std::filesystem::path base;
    std::error_code error;
    if (!xdgDataHome.empty() && std::filesystem::path(xdgDataHome).is_absolute())
        base = xdgDataHome;
    else if (!home.empty() && std::filesystem::path(home).is_absolute())
        base = std::filesystem::path(home) / ".local" / "share";
    else {
        base = std::filesystem::temp_directory_path(error);
        if (error)
            base = "/tmp";
    }
    return base / "deskpool";
}

std::filesystem::path ScoreFolder() {
    return programFolder / "Score";
}
std::filesystem::path SkinFolder() {
    return programFolder / "Skin";
}

bool CreateGameFolders() {
    bool ok = true;
    for (const auto& folder : {ScoreFolder(), SkinFolder()}) {
        std::error_code error;
        if (!std::filesystem::is_directory(folder, error)) {
            std::filesystem::create_directories(folder, error);
            ok = ok && !error;
        }
    }
    return ok;
}

std::optional<std::string> Utf8ToGbk(std::string_view utf8) {
    return Convert("GBK", "UTF-8", utf8);
}

std::optional<std::string> GbkToUtf8(std::string_view gbk) {
    return Convert("UTF-8", "GBK", gbk);
}

} // namespace pool
