#include <gtest/gtest.h>

#include "assets/EmbeddedPictures.h"
#include "assets/Pictures.h"

namespace pool {
namespace {

std::span<const unsigned char> Bytes(const std::string& text) {
    return {reinterpret_cast<const unsigned char*>(text.data()), text.size()};
}

// The program shows the embedded pictures; they must be the drawn ones to the
// last pixel, so a change of the artwork code can never leave a stale copy.
TEST(EmbeddedPictures, EveryPictureIsTheDrawnOnePixelForPixel) {
    const std::span<const unsigned char> file = EmbeddedPictureFile();
    for (const PictureRecipe& recipe : PictureRecipes()) {
        SCOPED_TRACE(recipe.name);
        const std::optional<Surface> embedded = FindPicture(file, recipe.name);
        ASSERT_TRUE(embedded.has_value()) << "not embedded";
        const Surface drawn = recipe.draw();
        ASSERT_EQ(embedded->Width(), drawn.Width());
        ASSERT_EQ(embedded->Height(), drawn.Height());
        int differing = 0, firstX = -1, firstY = -1;
        for (int y = 0; y < drawn.Height(); ++y)
            for (int x = 0; x < drawn.Width(); ++x) {
                // Whole words: the icons keep their alpha in the top byte.
                const size_t at = static_cast<size_t>(y) * drawn.Width() + x;
                if (embedded->Data()[at] != drawn.Data()[at] && differing++ == 0) {
                    firstX = x;
                    firstY = y;
                }
            }
        EXPECT_EQ(differing, 0) << "first at " << firstX << "," << firstY;
    }
}

TEST(EmbeddedPictures, FileHoldsExactlyTheListInItsOrder) {
    const std::optional<std::vector<std::string>> names = PictureNames(EmbeddedPictureFile());
    ASSERT_TRUE(names.has_value());
    std::vector<std::string> listed;
    for (const PictureRecipe& recipe : PictureRecipes())
        listed.emplace_back(recipe.name);
    EXPECT_EQ(*names, listed);
    for (int size : kIconSizes)
        EXPECT_EQ(GamePicture(IconPictureName(size)).Width(), size);
}

TEST(PictureFile, RoundTripsAndRefusesDamagedFiles) {
    Surface odd(3, 2, 0x123456);
    odd.SetPixel(2, 1, 0xABCDEF);
    const std::string file = WritePictureFile({{"odd", odd}, {"dot", Surface(1, 1, 0xFF)}});
    EXPECT_EQ(FindPicture(Bytes(file), "odd"), odd);
    EXPECT_EQ(FindPicture(Bytes(file), "dot"), Surface(1, 1, 0xFF));
    EXPECT_FALSE(FindPicture(Bytes(file), "missing").has_value());
    EXPECT_EQ(PictureNames(Bytes(file)), (std::vector<std::string>{"odd", "dot"}));
    // Cut anywhere, or with a wrong start, the file gives no picture it does not fully hold.
    for (size_t cut = 0; cut < file.size(); ++cut) {
        const std::string part = file.substr(0, cut);
        EXPECT_FALSE(PictureNames(Bytes(part)).has_value()) << cut;
        if (std::optional<Surface> found = FindPicture(Bytes(part), "dot"))
            ADD_FAILURE() << "a picture from a file cut at " << cut;
    }
    std::string wrong = file;
    wrong[0] = 'X';
    EXPECT_FALSE(FindPicture(Bytes(wrong), "odd").has_value());
}

} // namespace
} // namespace pool
