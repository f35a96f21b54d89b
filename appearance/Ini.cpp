#include "appearance/Ini.h"

#include <algorithm>
#include <fstream>
#include <limits>

#include "platform/Files.h"
#include "table/GameState.h"

namespace pool {

namespace {

constexpr const char* kBlanks = " \t";

std::string_view Trim(std::string_view text) {
    const size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

// Names compare without regard to case. Only ASCII letters have a case here;
// every byte of a multi-byte UTF-8 character has its high bit set and is
// left as it is.
bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               auto lower = [](char c) {
                   return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
               };
               return lower(x) == lower(y);
           });
}

// The section name of a header line "[name]", or nothing.
std::optional<std::string_view> SectionName(std::string_view text) {
    text = Trim(text);
    if (text.empty() || text.front() != '[')
        return std::nullopt;
    text.remove_prefix(1);
    const size_t close = text.find(']');
    return Trim(close == std::string_view::npos ? text : text.substr(0, close));
}

// Key and value of a "key=value" line, or nothing for any other line.
std::optional<std::pair<std::string_view, std::string_view>> KeyValue(std::string_view text) {
    const size_t equals = text.find('=');
    if (equals == std::string_view::npos)
        return std::nullopt;
    const std::string_view key = Trim(text.substr(0, equals));
    if (key.empty() || key.front() == ';')
        return std::nullopt;
    return std::pair{key, text.substr(equals + 1)};
}

// The longest start of GBK bytes within `limit` that does not end inside a
// double-byte character.
size_t GbkCut(std::string_view gbk, size_t limit) {
    size_t at = 0;
    while (at < gbk.size()) {
        const auto lead = static_cast<unsigned char>(gbk[at]);
        const size_t step = lead >= 0x81 && lead <= 0xFE ? 2 : 1;
        if (at + step > limit)
            break;
        at += step;
    }
    return std::min(at, gbk.size());
}

std::string WithoutLineBreaks(std::string_view value) {
    std::string clean;
    for (char c : value)
        if (c != '\r' && c != '\n')
            clean += c;
    return clean;
}

// The whole number at the start of a value, as the profile functions read it.
int32_t ProfileNumber(const std::optional<std::string>& text, int32_t fallback) {
    if (!text || text->empty())
        return fallback;
    std::string_view digits = *text;
    bool negative = false;
    if (digits.front() == '-' || digits.front() == '+') {
        negative = digits.front() == '-';
        digits.remove_prefix(1);
    }
    int64_t value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9')
            break;
        value = std::min<int64_t>(value * 10 + (c - '0'), int64_t{1} << 32);
    }
    value = negative ? -value : value;
    return static_cast<int32_t>(
        std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

} // namespace

// ---------------------------------------------------------------- IniDocument

IniDocument IniDocument::Parse(std::string_view bytes) {
    IniDocument document;
    size_t at = 0;
    while (at < bytes.size()) {
        // A GBK trail byte is never CR or LF, so the bytes split into lines as they are.
        const size_t end = bytes.find_first_of("\r\n", at);
        Line line;
        if (end == std::string_view::npos) {
            line.raw = bytes.substr(at);
            at = bytes.size();
        } else {
            line.raw = bytes.substr(at, end - at);
            const size_t endingLength = bytes.compare(end, 2, "\r\n") == 0 ? 2 : 1;
            line.ending = bytes.substr(end, endingLength);
            at = end + endingLength;
        }
        if (std::optional<std::string> text = GbkToUtf8(line.raw)) {
            line.text = std::move(*text);
            line.decoded = true;
        }
        document.lines_.push_back(std::move(line));
    }
    return document;
}

std::string IniDocument::Bytes() const {
    std::string bytes;
    for (const Line& line : lines_)
        bytes += line.raw + line.ending;
    return bytes;
}

std::optional<IniDocument::Found> IniDocument::Locate(std::string_view section, std::string_view key) const {
    std::optional<Found> found;
    for (size_t i = 0; i < lines_.size(); ++i) {
        const Line& line = lines_[i];
        if (!line.decoded) {
            if (found && !Trim(line.raw).empty())
                found->insertAt = i + 1;
            continue;
        }
        if (std::optional<std::string_view> name = SectionName(line.text)) {
            if (found)
                break; // the end of our section
            if (SameName(*name, section))
                found = Found{i, std::nullopt, i + 1};
            continue;
        }
        if (!found)
            continue;
        if (!Trim(line.text).empty())
            found->insertAt = i + 1;
        if (auto pair = KeyValue(line.text); pair && !found->keyLine && SameName(pair->first, key))
            found->keyLine = i;
    }
    return found;
}

std::optional<std::string> IniDocument::Find(std::string_view section, std::string_view key,
                                             size_t bufferSize) const {
    const std::optional<Found> found = Locate(section, key);
    if (!found || !found->keyLine)
        return std::nullopt;
    std::string_view value = Trim(KeyValue(lines_[*found->keyLine].text)->second);
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    // The value decoded once, so it encodes again.
    std::string gbk = Utf8ToGbk(value).value_or("");
    gbk.resize(GbkCut(gbk, bufferSize == 0 ? 0 : bufferSize - 1));
    // A NUL byte is a character of its own in GBK and in UTF-8; the text ends there.
    gbk.resize(std::min(gbk.find('\0'), gbk.size()));
    return GbkToUtf8(gbk).value_or("");
}

void IniDocument::Insert(size_t at, Line line) {
    // The line before gets a line end if it was the file's last line without one.
    if (at > 0 && lines_[at - 1].ending.empty())
        lines_[at - 1].ending = "\r\n";
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at), std::move(line));
}

bool IniDocument::Set(std::string_view section, std::string_view key, std::string_view value) {
    const std::string cleanValue = WithoutLineBreaks(value);
    const std::optional<std::string> gbkValue = Utf8ToGbk(cleanValue);
    const std::optional<std::string> gbkKey = Utf8ToGbk(key);
    const std::optional<std::string> gbkSection = Utf8ToGbk(section);
    if (!gbkValue || !gbkKey || !gbkSection)
        return false;

    std::optional<Found> found = Locate(section, key);
    if (found && found->keyLine) {
        // The key keeps its spelling and its place; "=" is never a GBK trail byte.
        Line& line = lines_[*found->keyLine];
        line.raw = line.raw.substr(0, line.raw.find('=') + 1) + *gbkValue;
        line.text = line.text.substr(0, line.text.find('=') + 1) + cleanValue;
        return true;
    }
    Line keyLine{*gbkKey + "=" + *gbkValue, "\r\n", std::string(key) + "=" + cleanValue, true};
    if (found) {
        Insert(found->insertAt, std::move(keyLine));
        return true;
    }
    if (!lines_.empty() && !Trim(lines_.back().raw).empty())
        Insert(lines_.size(), Line{"", "\r\n", "", true});
    Insert(lines_.size(), Line{"[" + *gbkSection + "]", "\r\n", "[" + std::string(section) + "]", true});
    Insert(lines_.size(), std::move(keyLine));
    return true;
}

// ---------------------------------------------------------------- SettingsFile

SettingsFile::SettingsFile(std::filesystem::path file) : file_(std::move(file)) {
    std::string bytes;
    switch (ReadRegularFile(file_, kIniFileMaxBytes, bytes)) {
    case FileRead::Done:
        state_ = Loaded;
        document_ = IniDocument::Parse(bytes);
        break;
    case FileRead::NotFound:
        state_ = Missing;
        break;
    case FileRead::NotRegular:
    case FileRead::TooLarge:
    case FileRead::Failed:
        state_ = Refused;
        break;
    }
}

std::optional<std::string> SettingsFile::Find(std::string_view section, std::string_view key,
                                              size_t bufferSize) const {
    return document_.Find(section, key, bufferSize);
}

std::string SettingsFile::ReadText(std::string_view section, std::string_view key,
                                   std::string_view fallback) {
    std::string value = Find(section, key).value_or("");
    if (!value.empty())
        return value;
    WriteText(section, key, fallback);
    return std::string(fallback);
}

int32_t SettingsFile::ReadNumber(std::string_view section, std::string_view key, int32_t fallback) const {
    return ProfileNumber(Find(section, key), fallback);
}

bool SettingsFile::WriteText(std::string_view section, std::string_view key, std::string_view value) {
    if (state_ == Refused || !document_.Set(section, key, value))
        return false;
    const std::string bytes = document_.Bytes();
    std::ofstream out(file_, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out)
        return false;
    state_ = Loaded;
    return true;
}

bool SettingsFile::WriteNumber(std::string_view section, std::string_view key, int32_t value) {
    return WriteText(section, key, IniNumberText(value));
}

// ---------------------------------------------------------------- on files

std::string GetProfileText(const std::filesystem::path& file, std::string_view section, std::string_view key,
                           size_t bufferSize) {
    return SettingsFile(file).Find(section, key, bufferSize).value_or("");
}

int32_t GetProfileNumber(const std::filesystem::path& file, std::string_view section, std::string_view key,
                         int32_t fallback) {
    return SettingsFile(file).ReadNumber(section, key, fallback);
}

bool WriteProfileText(const std::filesystem::path& file, std::string_view section, std::string_view key,
                      std::string_view value) {
    return SettingsFile(file).WriteText(section, key, value);
}

std::string IniNumberText(int32_t value) {
    return value < 0 ? std::to_string(value) : " " + std::to_string(value);
}

// ---------------------------------------------------------------- the game's routines

std::string ReadIniText(std::string_view section, std::string_view key, std::string_view fallback) {
    return SettingsFile(game.IniPath).ReadText(section, key, fallback);
}

int32_t ReadIniNumber(std::string_view section, std::string_view key, int32_t fallback) {
    return SettingsFile(game.IniPath).ReadNumber(section, key, fallback);
}

void WriteIniText(std::string_view section, std::string_view key, std::string_view value) {
    SettingsFile(game.IniPath).WriteText(section, key, value);
}

void WriteIniNumber(std::string_view section, std::string_view key, int32_t value) {
    SettingsFile(game.IniPath).WriteNumber(section, key, value);
}

std::filesystem::path DefaultIniPath() {
    return ProgramFolder() / kIniFileName;
}

} // namespace pool
