#pragma once
// The appearance settings file "Velurio.ini": a profile file in GBK with
// sections of key=value lines, read and written the way the game's settings
// have always been kept:
//
// - section and key names compare without regard to case (on the decoded
//   text, never on raw GBK bytes, whose trail bytes include ASCII letters,
//   "[", "]" and "\");
// - blanks around names and values are skipped, and a value in a matching
//   pair of quotes loses them;
// - a value is read into a buffer of a given size, so it comes back cut to one
//   byte less (never in the middle of a double-byte character), and ends at
//   its first NUL byte, as a text read into a buffer does;
// - writing replaces the value of a key in place, adds a new key at the end
//   of its section and a new section at the end of the file, and creates the
//   file when it is missing; every other line keeps its bytes and its order.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pool {

// The one section of the settings file.
inline constexpr const char* kIniSection = "蓝鲸碧波窗口";
inline constexpr const char* kIniFileName = "Velurio.ini";
// Buffer of a text read, terminator included: values come back cut to 143 bytes.
inline constexpr size_t kIniTextBufferSize = 144;
// The largest settings file the game reads. A real one is under 1 KiB: twelve
// short keys and at most a skin path; this leaves room for any comments a
// user adds, while a file of blank lines this long still parses in a moment.
inline constexpr std::uintmax_t kIniFileMaxBytes = 64 * 1024;

// The keys, in the order a new file receives them.
inline constexpr const char* kKeyActiveCaptionColor = "激活窗体标题颜色";
inline constexpr const char* kKeyInActiveCaptionColor = "非激活窗体标题颜色";
inline constexpr const char* kKeyActiveMenuColor = "活动菜单颜色";
inline constexpr const char* kKeyActiveMenuColorOver = "当前菜单颜色";
inline constexpr const char* kKeyInActiveMenuColor = "非活动菜单颜色";
inline constexpr const char* kKeyMenuBackgroundColor = "菜单背景颜色";
inline constexpr const char* kKeyCaptionFont = "标题字体";
inline constexpr const char* kKeyCaptionFontSize = "标题字号";
inline constexpr const char* kKeyMenuFont = "菜单字体";
inline constexpr const char* kKeyMenuFontSize = "菜单字号";
inline constexpr const char* kKeyWindowBackground = "窗体背景";
inline constexpr const char* kKeySkinFile = "窗体皮肤文件";

// Defaults.
inline constexpr int32_t kDefaultCaptionTextColor = 16777215; // white
inline constexpr int32_t kDefaultMenuTextColor = 16384;       // dark green
inline constexpr int32_t kDefaultGreyColor = 12632256;        // light grey
inline constexpr const char* kDefaultFontName = "宋体";
inline constexpr int32_t kDefaultFontSize = 9;
// The skin value that stands for the built-in pictures; compared exactly.
inline constexpr const char* kBuiltInSkin = "默认";

// A profile file held in memory as its lines. Names and values go in and
// come out as UTF-8; the bytes are GBK.
class IniDocument {
  public:
    static IniDocument Parse(std::string_view bytes);
    std::string Bytes() const;

    // The value under section/key, blanks and quotes removed, cut to
    // bufferSize - 1 bytes of GBK. Nothing when the key is absent.
    std::optional<std::string> Find(std::string_view section, std::string_view key,
                                    size_t bufferSize = kIniTextBufferSize) const;
    // Replaces or adds section/key. False (and nothing changed) when a text
    // cannot be written in GBK.
    bool Set(std::string_view section, std::string_view key, std::string_view value);

  private:
    struct Line {
        std::string raw;    // GBK bytes without the line end
        std::string ending; // "\r\n", "\n", "\r" or "" for a last line without one
        std::string text;   // raw decoded to UTF-8; empty when it does not decode
        bool decoded = false;
    };
    struct Found {
        size_t sectionLine = 0;
        std::optional<size_t> keyLine;
        size_t insertAt = 0; // where a new key of the section goes
    };
    std::optional<Found> Locate(std::string_view section, std::string_view key) const;
    void Insert(size_t at, Line line);

    std::vector<Line> lines_;
};

// The settings file read once, for the many reads and writes of one set-up
// or one press of the dialog's OK. Reads come from the copy in memory; every
// write changes it and saves the whole file at once, as each profile write
// does.
//
// A file that is over kIniFileMaxBytes, is no regular file (a folder, a FIFO,
// a device) or cannot be read is refused: it reads as empty, so every read
// gives its default, and it is never written.
class SettingsFile {
  public:
    enum FileState {
        Missing, // no file yet: reads as empty, the first write makes it
        Loaded,
        Refused,
    };

    explicit SettingsFile(std::filesystem::path file);

    FileState State() const { return state_; }

    // The value under section/key, as IniDocument::Find gives it.
    std::optional<std::string> Find(std::string_view section, std::string_view key,
                                    size_t bufferSize = kIniTextBufferSize) const;
    // The game's routines on this file (see ReadIniText and the others below).
    std::string ReadText(std::string_view section, std::string_view key, std::string_view fallback);
    int32_t ReadNumber(std::string_view section, std::string_view key, int32_t fallback) const;
    // False when nothing was written: a refused file, a text GBK cannot hold, a failed save.
    bool WriteText(std::string_view section, std::string_view key, std::string_view value);
    bool WriteNumber(std::string_view section, std::string_view key, int32_t value);

  private:
    std::filesystem::path file_;
    FileState state_ = Missing;
    IniDocument document_;
};

// The profile functions on a file, each reading the file once. A missing or
// refused file reads as empty; a write that fails returns false, and a
// refused file is never written.
std::string GetProfileText(const std::filesystem::path& file, std::string_view section, std::string_view key,
                           size_t bufferSize = kIniTextBufferSize);
// The whole number at the start of the value after its blanks (with a sign);
// 0 when the value does not start with one; `fallback` when the key is absent
// or empty.
int32_t GetProfileNumber(const std::filesystem::path& file, std::string_view section, std::string_view key,
                         int32_t fallback);
bool WriteProfileText(const std::filesystem::path& file, std::string_view section, std::string_view key,
                      std::string_view value);

// The number as the settings file writes it: a leading space before a number
// that is not negative (" 9"), a minus sign otherwise ("-3").
std::string IniNumberText(int32_t value);

// The four routines of the game, on game.IniPath, each reading the file once;
// a run of them reads it once through one SettingsFile.
// Reads a text; a missing or empty value gets `fallback`, which is also
// written back under the key.
std::string ReadIniText(std::string_view section, std::string_view key, std::string_view fallback);
// Reads a whole number; never writes.
int32_t ReadIniNumber(std::string_view section, std::string_view key, int32_t fallback);
void WriteIniText(std::string_view section, std::string_view key, std::string_view value);
void WriteIniNumber(std::string_view section, std::string_view key, int32_t value);

// ProgramFolder() / "Velurio.ini".
std::filesystem::path DefaultIniPath();

} // namespace pool
