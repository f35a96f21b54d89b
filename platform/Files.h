#pragma once
// Files beside the program: the folder that holds the settings file and the
// "Score" and "Skin" folders, and the GBK text of files shared with the
// original platform.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <streambuf>
#include <string>
#include <string_view>
#include <vector>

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
// bytes in files. Nothing on failure (invalid input). Each thread opens one
// converter per direction and keeps it, so converting line after line costs
// no set-up.
std::optional<std::string> Utf8ToGbk(std::string_view utf8);
std::optional<std::string> GbkToUtf8(std::string_view gbk);

// How reading a file the game keeps beside it went.
enum class FileRead {
    Done,
    NotFound,
    NotRegular, // a folder, a FIFO, a device: nothing the game ever writes
    TooLarge,   // more bytes than the reader takes
    Failed,
};

// A regular file opened for reading as a stream buffer. Opening never waits:
// what the file is comes from the open file itself, before a byte is read, so
// a FIFO without a writer or a device is refused at once.
class RegularFileBuffer final : public std::streambuf {
  public:
    RegularFileBuffer() = default;
    ~RegularFileBuffer() override;
    RegularFileBuffer(const RegularFileBuffer&) = delete;
    RegularFileBuffer& operator=(const RegularFileBuffer&) = delete;

    // Done, NotFound, NotRegular or Failed.
    FileRead Open(const std::filesystem::path& file);
    // True when a read failed (as opposed to the file's end).
    bool ReadFailed() const { return readFailed_; }

  protected:
    int_type underflow() override;

  private:
    int fd_ = -1;
    bool readFailed_ = false;
    std::vector<char> buffer_;
};

// Reads a whole regular file of at most `maxBytes`. A longer file gives
// TooLarge, with `bytes` holding its first maxBytes + 1 bytes (enough to say
// where it goes over); on any other outcome but Done `bytes` is left as it was.
FileRead ReadRegularFile(const std::filesystem::path& file, std::uintmax_t maxBytes, std::string& bytes);

} // namespace pool
