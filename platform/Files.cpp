#include "platform/Files.h"

#include <cerrno>
#include <fcntl.h>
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

// One conversion descriptor, opened once and used for text after text.
class Converter {
  public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Converter() {
        if (Usable())
            iconv_close(cd_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    std::optional<std::string> Convert(std::string_view input) {
        if (!Usable())
            return std::nullopt;
        if (input.empty())
            return std::string();
        // Back to the initial state, whatever the last text left behind.
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        std::string output;
        output.resize(input.size() * 4 + 16);
        char* in = const_cast<char*>(input.data());
        size_t inLeft = input.size();
        char* out = output.data();
        size_t outLeft = output.size();
        while (inLeft > 0)
            if (iconv(cd_, &in, &inLeft, &out, &outLeft) == static_cast<size_t>(-1))
                return std::nullopt;
        // Flush any shift state; GBK has none, but the call is cheap.
        if (iconv(cd_, nullptr, nullptr, &out, &outLeft) == static_cast<size_t>(-1))
            return std::nullopt;
        output.resize(output.size() - outLeft);
        return output;
    }

  private:
    bool Usable() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

    iconv_t cd_;
};

// What a file is, from the path or from the open file.
FileRead KindOf(const struct stat& info) {
    return S_ISREG(info.st_mode) ? FileRead::Done : FileRead::NotRegular;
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
    thread_local Converter toGbk("GBK", "UTF-8");
    return toGbk.Convert(utf8);
}

std::optional<std::string> GbkToUtf8(std::string_view gbk) {
    thread_local Converter toUtf8("UTF-8", "GBK");
    return toUtf8.Convert(gbk);
}

RegularFileBuffer::~RegularFileBuffer() {
    if (fd_ >= 0)
        close(fd_);
}

FileRead RegularFileBuffer::Open(const std::filesystem::path& file) {
    if (fd_ >= 0)
        return FileRead::Failed;
    // A path that is no regular file is never opened: opening a device can
    // have effects of its own.
    struct stat info {};
    if (stat(file.c_str(), &info) != 0)
        return errno == ENOENT || errno == ENOTDIR ? FileRead::NotFound : FileRead::Failed;
    if (KindOf(info) != FileRead::Done)
        return FileRead::NotRegular;
    // Not waiting in open() for a FIFO's writer, should the path have become
    // one since; what was opened is asked again.
    const int fd = open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT || errno == ENOTDIR ? FileRead::NotFound : FileRead::Failed;
    const int flags = fcntl(fd, F_GETFL);
    if (fstat(fd, &info) != 0 || flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        close(fd);
        return FileRead::Failed;
    }
    if (KindOf(info) != FileRead::Done) {
        close(fd);
        return FileRead::NotRegular;
    }
    fd_ = fd;
    buffer_.resize(64 * 1024);
    return FileRead::Done;
}

RegularFileBuffer::int_type RegularFileBuffer::underflow() {
    if (fd_ < 0 || readFailed_)
        return traits_type::eof();
    ssize_t n;
    do
        n = read(fd_, buffer_.data(), buffer_.size());
    while (n < 0 && errno == EINTR);
    if (n <= 0) {
        readFailed_ = n < 0;
        return traits_type::eof();
    }
    setg(buffer_.data(), buffer_.data(), buffer_.data() + n);
    return traits_type::to_int_type(buffer_[0]);
}

FileRead ReadRegularFile(const std::filesystem::path& file, std::uintmax_t maxBytes, std::string& bytes) {
    RegularFileBuffer buffer;
    if (const FileRead opened = buffer.Open(file); opened != FileRead::Done)
        return opened;
    std::string content;
    std::vector<char> chunk(64 * 1024);
    // Up to one byte past the limit, which tells a file that is too large.
    while (content.size() <= maxBytes) {
        const std::uintmax_t left = maxBytes - content.size();
        const std::uintmax_t want = left >= chunk.size() ? chunk.size() : left + 1;
        const std::streamsize got = buffer.sgetn(chunk.data(), static_cast<std::streamsize>(want));
        if (got <= 0)
            break;
        content.append(chunk.data(), static_cast<size_t>(got));
    }
    if (buffer.ReadFailed())
        return FileRead::Failed;
    const bool tooLarge = content.size() > maxBytes;
    bytes = std::move(content);
    return tooLarge ? FileRead::TooLarge : FileRead::Done;
}

} // namespace pool
