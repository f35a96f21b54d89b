#include "appearance/Skin.h"

#include <algorithm>
#include <filesystem>

#include "appearance/Appearance.h"
#include "appearance/NeoCaption.h"
#include "platform/Desk.h"
#include "platform/Files.h"

namespace pool {

namespace {

// A number has at most this many characters; a longer value is not read into
// memory beyond it.
constexpr size_t kLongestValue = 24;

uint32_t PixelOf(int64_t colorRef) {
    const auto c = static_cast<uint32_t>(colorRef);
    return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}

ColorRef ColorRefOf(uint32_t pixel) {
    return Rgb(static_cast<int>((pixel >> 16) & 0xFF), static_cast<int>((pixel >> 8) & 0xFF),
               static_cast<int>(pixel & 0xFF));
}

bool IsBlank(int c) {
    return c == ' ' || c == '\t';
}

// The values of a skin file, one at a time, straight from the stream: a
// value is never held beyond kLongestValue characters, and neither one value
// nor the file is read beyond its limit, whatever the stream.
class SkinValues {
  public:
    SkinValues(std::istream& in, const SkinReadLimits& limits) : buffer_(in.rdbuf()), limits_(limits) {}

    int64_t Next() {
        for (;;) {
            std::string value;
            bool tooLong = false;
            bool separated = false; // a comma or a line end closed the value
            uint64_t valueBytes = 0;
            for (int c = Bump(); c != std::char_traits<char>::eof(); c = Bump()) {
                if (c == ',' || c == '\n' || c == '\r') {
                    separated = true;
                    break;
                }
                if (++valueBytes > limits_.valueBytes)
                    throw SkinFileError(AppearanceFailure::BadSkinFile);
                if (value.empty() && IsBlank(c))
                    continue;
                if (value.size() < kLongestValue)
                    value += static_cast<char>(c);
                else if (!IsBlank(c))
                    tooLong = true;
            }
            while (!value.empty() && IsBlank(value.back()))
                value.pop_back();
            if (!value.empty())
                return Parse(value, tooLong);
            if (!separated)
                throw SkinFileError(AppearanceFailure::PastEnd);
            // An empty value (a blank line, two commas in a row) is skipped.
        }
    }

  private:
    int Bump() {
        constexpr int kEnd = std::char_traits<char>::eof();
        if (!buffer_)
            return kEnd;
        if (fileBytes_ == limits_.fileBytes) {
            // A file that ends right at the limit ends; one that goes on is broken.
            if (buffer_->sgetc() == kEnd)
                return kEnd;
            throw SkinFileError(AppearanceFailure::BadSkinFile);
        }
        const int c = buffer_->sbumpc();
        if (c != kEnd)
            ++fileBytes_;
        return c;
    }

    // An optional sign and decimal digits. Magnitudes beyond every size and
    // colour are held at a ceiling, so they fail the range checks.
    static int64_t Parse(const std::string& text, bool tooLong) {
        constexpr int64_t kCeiling = int64_t{1} << 40;
        size_t at = text[0] == '-' || text[0] == '+' ? 1 : 0;
        if (at == text.size())
            throw SkinFileError(AppearanceFailure::NotANumber);
        int64_t number = 0;
        for (; at < text.size(); ++at) {
            if (text[at] < '0' || text[at] > '9')
                throw SkinFileError(AppearanceFailure::NotANumber);
            number = std::min(number * 10 + (text[at] - '0'), kCeiling);
        }
        if (tooLong)
            number = kCeiling;
        return text[0] == '-' ? -number : number;
    }

    std::streambuf* buffer_;
    SkinReadLimits limits_;
    uint64_t fileBytes_ = 0;
};

int ReadSide(SkinValues& values) {
    const int64_t last = values.Next();
    if (last < 0 || last >= kSkinMaxSide)
        throw SkinFileError(AppearanceFailure::BadSkinFile);
    return static_cast<int>(last) + 1;
}

void ReadPicture(SkinValues& values, Surface& store) {
    const int width = ReadSide(values);
    const int height = ReadSide(values);
    Surface picture(store.Width(), store.Height());
    picture.Fill(PixelOf(kSkinFillColor));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int64_t color = values.Next();
            if (color < 0 || color > 0xFFFFFF)
                throw SkinFileError(AppearanceFailure::BadSkinFile);
            picture.SetPixel(x, y, PixelOf(color)); // pixels beyond the store are dropped
        }
    store = std::move(picture);
}

void WritePicture(std::ostream& out, const Surface& picture) {
    out << picture.Width() - 1 << "\r\n" << picture.Height() - 1 << "\r\n";
    for (int y = 0; y < picture.Height(); ++y)
        for (int x = 0; x < picture.Width(); ++x)
            out << ColorRefOf(picture.Pixel(x, y)) << (x + 1 < picture.Width() ? "," : "\r\n");
}

} // namespace

SkinFileError::SkinFileError(AppearanceFailure failure)
    : std::runtime_error("skin file"), failure_(failure) {}

void ReadSkin(std::istream& in, Surface& caption, Surface& border, const SkinReadLimits& limits) {
    SkinValues values(in, limits);
    ReadPicture(values, caption);
    ReadPicture(values, border);
}

void WriteSkin(std::ostream& out, const Surface& caption, const Surface& border) {
    WritePicture(out, caption);
    WritePicture(out, border);
}

void LoadSkin(const std::string& path, NcWindow& window, cNeoCaption& painter) {
    std::error_code error;
    if (!std::filesystem::exists(path, error)) {
        AttachBuiltIn(window, painter);
        ShowAppearanceMessage(kSkinMissingMessage, kSkinMissingTitle);
        return;
    }
    {
        RegularFileBuffer file;
        switch (file.Open(path)) {
        case FileRead::Done:
            break;
        case FileRead::NotRegular:
            throw SkinFileError(AppearanceFailure::BadSkinFile);
        case FileRead::NotFound:
        case FileRead::TooLarge:
        case FileRead::Failed:
            throw SkinFileError(AppearanceFailure::Other);
        }
        std::istream in(&file);
        // The pictures stay in memory; no temporary file is written.
        ReadSkin(in, desk.pictures.UserPicCaption, desk.pictures.UserPicBorder);
    }
    painter.Attach(window, desk.pictures.UserPicCaption, desk.pictures.UserPicBorder, kButtonWidth,
                   kButtonHeight, kActiveLeftEnd, kActiveRightStart, kActiveRightEnd, kInactiveOffset);
}

} // namespace pool
