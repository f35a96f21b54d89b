/*
 * Checks reading and writing of skin files, which hold two pictures as decimal text: the caption,
 * then the border, each as highest column, highest row and then its colours row by row. SkinText
 * builds such files from a computed pattern, ReadSkin loads them into stores of fixed size, and
 * ExpectStore compares every pixel with the same pattern or the fill colour. Broken and endless
 * input is judged by the failure kind in the thrown SkinFileError.
 */
#include <gtest/gtest.h>

#include <array>
#include <sstream>

#include "appearance/Skin.h"

namespace pool {
namespace {

// Pixel (x, y) of a test picture as a colour reference and as a pixel.
ColorRef Pattern(int x, int y, int salt) {
    // The salt makes the two pictures differ, so swapped pictures are noticed. The remainder keeps
    // values at or below 16777215, the largest colour a skin may hold. For example (1, 0) with
    // salt 1 gives 984.
    return static_cast<ColorRef>((x * 7 + y * 131 + salt * 977) % 16777216);
}
// A colour reference has red in its low byte while a pixel has blue there, so the outer two bytes
// change places: 255 becomes 0xFF0000.
uint32_t AsPixel(ColorRef c) {
    return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}

// A skin file's text for pictures of w x h filled by Pattern.
std::string SkinText(int cw, int ch, int bw, int bh, const char* separator = ",") {
    // The size lines hold the last index, not the count: a picture 640 wide starts with 639.
    std::ostringstream out;
    auto picture = [&](int w, int h, int salt) {
        out << w - 1 << "\r\n" << h - 1 << "\r\n";
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                out << Pattern(x, y, salt) << (x + 1 < w ? separator : "\r\n");
    };
    picture(cw, ch, 1);
    picture(bw, bh, 2);
    return out.str();
}

struct Stores {
    Surface caption{640, 48};
    Surface border{70, 10};
};

// Gives None when the read succeeds. Any other kind of exception is not caught and fails the
// calling test.
AppearanceFailure ReadFailure(const std::string& text) {
    Stores stores;
    std::istringstream in(text);
    try {
        ReadSkin(in, stores.caption, stores.border);
    } catch (const SkinFileError& error) {
        return error.Failure();
    }
    return AppearanceFailure::None;
}

// Every pixel of the store: from Pattern where the file reaches, else the fill.
void ExpectStore(const Surface& store, int w, int h, int salt) {
    for (int y = 0; y < store.Height(); ++y)
        for (int x = 0; x < store.Width(); ++x) {
            const uint32_t expected = x < w && y < h ? AsPixel(Pattern(x, y, salt)) : AsPixel(kSkinFillColor);
            // An assertion ends the comparison at the first wrong pixel; a shifted caption would
            // otherwise report up to 640 * 48 = 30720 failures.
            ASSERT_EQ(store.Pixel(x, y), expected) << x << "," << y;
        }
}

TEST(SkinReadTest, PicturesOfEverySizeLandTopLeftInTheirStores) {
    struct Case {
        int cw, ch, bw, bh;
    };
    // Exact sizes; a caption wider than its store (the border values still
    // follow its last value); smaller pictures; a border taller than its store.
    const Case cases[] = {{640, 48, 70, 10}, {700, 48, 70, 10}, {100, 20, 70, 10}, {640, 60, 30, 12}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.cw) + "x" + std::to_string(c.ch));
        Stores stores;
        std::istringstream in(SkinText(c.cw, c.ch, c.bw, c.bh));
        ReadSkin(in, stores.caption, stores.border);
        EXPECT_EQ(stores.caption.Width(), 640);
        EXPECT_EQ(stores.caption.Height(), 48);
        EXPECT_EQ(stores.border.Width(), 70);
        EXPECT_EQ(stores.border.Height(), 10);
        ExpectStore(stores.caption, c.cw, c.ch, 1);
        ExpectStore(stores.border, c.bw, c.bh, 2);
    }
}

TEST(SkinReadTest, WritingAndReadingBackGivesThePicturesOneToOne) {
    Stores original;
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 640; ++x)
            original.caption.SetPixel(x, y, AsPixel(Pattern(x, y, 3)));
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 70; ++x)
            original.border.SetPixel(x, y, AsPixel(Pattern(x, y, 4)));
    std::stringstream file;
    WriteSkin(file, original.caption, original.border);
    // Three digits, two digits and two line ends of two bytes make the 9 characters, which pins
    // the size lines and the CR LF endings.
    EXPECT_EQ(file.str().substr(0, 9), "639\r\n47\r\n");
    Stores back;
    ReadSkin(file, back.caption, back.border);
    EXPECT_EQ(back.caption, original.caption);
    EXPECT_EQ(back.border, original.border);
}

TEST(SkinReadTest, ValuesAreSeparatedByCommasOrLineEndsWithBlanksIgnored) {
    // Both pictures are 2 x 2. The blank line, the comma before a line end and the double comma
    // produce empty values, which are skipped and not read as 0; otherwise the border's 2, 3 and 4
    // would land in the wrong pixels.
    const std::string text = " 1 ,\t1\n  255 , 65280\r\n\r\n16711680 ,0\n1\n1\r\n 1,\n2,,3\n4\nwords after "
                             "the last value are ignored";
    Stores stores;
    std::istringstream in(text);
    ReadSkin(in, stores.caption, stores.border);
    EXPECT_EQ(stores.caption.Pixel(0, 0), 0xFF0000u);
    EXPECT_EQ(stores.caption.Pixel(1, 0), 0x00FF00u);
    EXPECT_EQ(stores.caption.Pixel(0, 1), 0x0000FFu);
    EXPECT_EQ(stores.caption.Pixel(1, 1), 0u);
    EXPECT_EQ(stores.caption.Pixel(2, 0), AsPixel(kSkinFillColor));
    EXPECT_EQ(stores.border.Pixel(0, 0), 0x010000u);
    EXPECT_EQ(stores.border.Pixel(1, 0), 0x020000u);
    EXPECT_EQ(stores.border.Pixel(0, 1), 0x030000u);
    EXPECT_EQ(stores.border.Pixel(1, 1), 0x040000u);
}

TEST(SkinReadTest, BrokenFilesFailWithTheirKind) {
    const std::string good = SkinText(4, 2, 3, 2);
    struct Case {
        const char* what;
        std::string text;
        AppearanceFailure failure;
    };
    // The kind depends on how far a value gets: text that does not parse is NotANumber, a number
    // outside its range is BadSkinFile, and input that stops too early is PastEnd. So a lone "-"
    // and "-5" fail differently, and 16777216 is just one above white.
    const Case cases[] = {
        {"empty file", "", AppearanceFailure::PastEnd},
        {"ends inside the caption", good.substr(0, 20), AppearanceFailure::PastEnd},
        {"ends before the border", "3\r\n1\r\n1,2,3,4\r\n5,6,7,8\r\n", AppearanceFailure::PastEnd},
        {"ends inside the border", good.substr(0, good.size() - 12), AppearanceFailure::PastEnd},
        {"a word", "3\r\n1\r\n0,0,abc,0\r\n", AppearanceFailure::NotANumber},
        {"a decimal", "1\r\n0\r\n1.5,0\r\n", AppearanceFailure::NotANumber},
        {"two numbers in one value", "1\r\n0\r\n1 2,0\r\n", AppearanceFailure::NotANumber},
        {"a lone sign", "-\r\n", AppearanceFailure::NotANumber},
        {"negative width", "-5\r\n0\r\n", AppearanceFailure::BadSkinFile},
        {"negative height", "0\r\n-1\r\n", AppearanceFailure::BadSkinFile},
        {"absurd width", "2000000000\r\n47\r\n", AppearanceFailure::BadSkinFile},
        {"a width too long to be a number", std::string(5000, '9') + "\r\n0\r\n",
         AppearanceFailure::BadSkinFile},
        {"absurd border", "0\r\n0\r\n0\r\n99999\r\n0\r\n", AppearanceFailure::BadSkinFile},
        {"a colour beyond white", "0\r\n0\r\n16777216\r\n", AppearanceFailure::BadSkinFile},
        {"a negative colour", "0\r\n0\r\n-1\r\n", AppearanceFailure::BadSkinFile},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReadFailure(c.text), c.failure) << c.what;
    EXPECT_EQ(ReadFailure(good), AppearanceFailure::None);
}

// A stream that never ends: the same byte over and over, counted.
class EndlessBytes : public std::streambuf {
  public:
    explicit EndlessBytes(char byte) { block_.fill(byte); }
    uint64_t Served() const { return served_; }

  protected:
    // Hands out the same block again each time the reader has used it up. The byte goes through
    // to_int_type so that no char value can be mistaken for the end of the stream.
    int_type underflow() override {
        served_ += block_.size();
        setg(block_.data(), block_.data(), block_.data() + block_.size());
        return traits_type::to_int_type(block_[0]);
    }

  private:
    std::array<char, 4096> block_{};
    // Grows by whole blocks when they are handed out, so it can exceed what was really consumed by
    // up to 4096 bytes. The limits in the test allow for that.
    uint64_t served_ = 0;
};

TEST(SkinReadTest, AStreamThatNeverEndsFailsAfterABoundedRead) {
    // NUL bytes never end a value; line ends end empty values without end.
    // Both stop as a broken file once past their bound.
    struct Case {
        const char* what;
        char byte;
        SkinReadLimits limits;
        uint64_t mostRead;
    };
    const Case cases[] = {
        {"one value without end", '\0', {}, kSkinValueMaxBytes + 4096},
        {"values without end", '\n', {kSkinValueMaxBytes, 1 << 20}, (1 << 20) + 4096},
    };
    for (const Case& c : cases) {
        EndlessBytes bytes(c.byte);
        std::istream in(&bytes);
        Stores stores;
        try {
            // Reaching the next line would mean two full pictures were found in a stream that has
            // no numbers.
            ReadSkin(in, stores.caption, stores.border, c.limits);
            ADD_FAILURE() << c.what << ": read to the end";
        } catch (const SkinFileError& error) {
            EXPECT_EQ(error.Failure(), AppearanceFailure::BadSkinFile) << c.what;
        }
        EXPECT_LE(bytes.Served(), c.mostRead) << c.what;
    }
}

TEST(SkinReadTest, TheBoundsLeaveRoomForEveryRealSkin) {
    // The largest pictures in their longest plain form, one blank after every
    // comma, fit the file bound with room to spare.
    const uint64_t largest = 2 * (uint64_t{kSkinMaxSide} * kSkinMaxSide * std::string("16777215, ").size() +
                                  uint64_t{kSkinMaxSide} * 2 + 16);
    EXPECT_LT(largest, SkinReadLimits{}.fileBytes);
    // A value among blanks reads up to the value bound, and fails past it.
    const std::string blanks(kSkinValueMaxBytes - 1, ' ');
    // Blanks count towards the value bound. Bound - 1 blanks and one digit fill it exactly and
    // pass, one more blank fails; the line end after the value is not counted.
    EXPECT_EQ(ReadFailure("0\r\n0\r\n" + blanks + "1\r\n0\r\n0\r\n1\r\n"), AppearanceFailure::None);
    EXPECT_EQ(ReadFailure("0\r\n0\r\n" + blanks + " 1\r\n0\r\n0\r\n1\r\n"), AppearanceFailure::BadSkinFile);
    EXPECT_EQ(ReadFailure("0\r\n0\r\n1" + blanks + "\r\n0\r\n0\r\n1\r\n"), AppearanceFailure::None);
    // The file bound counts what is read, not what follows the last value.
    Stores stores;
    // The six values with their line ends take 18 bytes, so a bound of 20 is enough although 100
    // more bytes follow. A bound of 12 runs out after the fourth value.
    std::istringstream in("0\r\n0\r\n1\r\n0\r\n0\r\n1\r\n" + std::string(100, 'x'));
    EXPECT_NO_THROW(ReadSkin(in, stores.caption, stores.border, {kSkinValueMaxBytes, 20}));
    std::istringstream tooLong("0\r\n0\r\n1\r\n0\r\n0\r\n1\r\n");
    EXPECT_THROW(ReadSkin(tooLong, stores.caption, stores.border, {kSkinValueMaxBytes, 12}), SkinFileError);
}

TEST(SkinReadTest, AFailedBorderLeavesTheCaptionStoreRead) {
    Stores stores;
    std::istringstream in(SkinText(4, 2, 3, 2).substr(0, 60));
    EXPECT_THROW(ReadSkin(in, stores.caption, stores.border), SkinFileError);
    ExpectStore(stores.caption, 4, 2, 1);
}

} // namespace
} // namespace pool
