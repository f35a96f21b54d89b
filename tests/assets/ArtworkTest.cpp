#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "assets/Artwork.h"

namespace pool {
namespace {

uint32_t Red(uint32_t rgb) {
    return (rgb >> 16) & 0xFF;
}
uint32_t Green(uint32_t rgb) {
    return (rgb >> 8) & 0xFF;
}
uint32_t Blue(uint32_t rgb) {
    return rgb & 0xFF;
}

bool SameRect(const Surface& a, int ax, int ay, const Surface& b, int bx, int by, int w, int h) {
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (a.Pixel(ax + x, ay + y) != b.Pixel(bx + x, by + y))
                return false;
    return true;
}

TEST(Artwork, MaskMatchesEverySpriteDiscSoADrawnBallShowsExactlyItsSprite) {
    const Surface mask = artwork::BallMask();
    const Surface sheet = artwork::BallSheet();
    ASSERT_EQ(mask.Width(), 26);
    ASSERT_EQ(sheet.Width(), 208);
    ASSERT_EQ(sheet.Height(), 156);
    int disc = 0;
    for (int y = 0; y < 26; ++y)
        for (int x = 0; x < 26; ++x) {
            const uint32_t m = mask.Pixel(x, y);
            ASSERT_TRUE(m == 0 || m == 0xFFFFFF) << x << "," << y;
            disc += m == 0;
        }
    // A disc of radius 13: about pi * 169 pixels.
    EXPECT_NEAR(disc, 531, 12);

    const Surface table = artwork::Table();
    for (int row = 0; row < 6; ++row)
        for (int frame = 0; frame < 8; ++frame) {
            const int sx = frame * 26, sy = row * 26;
            for (int y = 0; y < 26; ++y)
                for (int x = 0; x < 26; ++x)
                    ASSERT_EQ(sheet.Pixel(sx + x, sy + y) != 0, mask.Pixel(x, y) == 0)
                        << "row " << row << " frame " << frame << " at " << x << "," << y;
            // Drawn as the game draws a ball: the table outside the disc, the
            // sprite inside it, nothing mixed.
            Surface background = table;
            BitBlt(background, 300, 200, 26, 26, mask, 0, 0, RasterOp::SrcAnd);
            BitBlt(background, 300, 200, 26, 26, sheet, sx, sy, RasterOp::SrcPaint);
            for (int y = 0; y < 26; ++y)
                for (int x = 0; x < 26; ++x)
                    ASSERT_EQ(background.Pixel(300 + x, 200 + y), mask.Pixel(x, y) == 0
                                                                      ? sheet.Pixel(sx + x, sy + y)
                                                                      : table.Pixel(300 + x, 200 + y));
        }
}

TEST(Artwork, BallRowsHaveTheirColoursAndEveryFrameTurnsTheBall) {
    const Surface sheet = artwork::BallSheet();
    // The average colour of each row over its discs.
    struct Average {
        double r = 0, g = 0, b = 0;
    };
    for (int row = 0; row < 6; ++row) {
        Average a;
        int n = 0;
        std::set<std::vector<uint32_t>> frames;
        for (int frame = 0; frame < 8; ++frame) {
            std::vector<uint32_t> pixels;
            for (int y = 0; y < 26; ++y)
                for (int x = 0; x < 26; ++x) {
                    const uint32_t p = sheet.Pixel(frame * 26 + x, row * 26 + y);
                    pixels.push_back(p);
                    if (p != 0) {
                        a.r += Red(p);
                        a.g += Green(p);
                        a.b += Blue(p);
                        ++n;
                    }
                }
            frames.insert(pixels);
        }
        EXPECT_EQ(frames.size(), 8u) << "row " << row << ": each rotation frame must look different";
        a.r /= n;
        a.g /= n;
        a.b /= n;
        switch (row) {
        case 0: // white
            EXPECT_GT(std::min({a.r, a.g, a.b}), 110) << "white";
            break;
        case 1: // blue
            EXPECT_GT(a.b, 1.5 * std::max(a.r, a.g)) << "blue";
            break;
        case 2: // brown: red over green over blue, darker than yellow
            EXPECT_GT(a.r, a.g);
            EXPECT_GT(a.g, a.b);
            EXPECT_LT(a.r, 170) << "brown";
            break;
        case 3: // green
            EXPECT_GT(a.g, 1.3 * std::max(a.r, a.b)) << "green";
            break;
        case 4: // red
            EXPECT_GT(a.r, 2 * std::max(a.g, a.b)) << "red";
            break;
        case 5: // yellow
            EXPECT_GT(std::min(a.r, a.g), 2 * a.b) << "yellow";
            break;
        }
    }
}

// The shot drops a ball whose square's top-left corner enters one of these
// zones (a corner pocket's zone is the union of two rectangles); balls
// resting against the cushions stay between x 36 .. 710 and y 36 .. 352.
struct Zone {
    double x0, x1, y0, y1;
};
const std::vector<std::vector<Zone>> kPocketZones = {
    {{36, 38, 36, 48}, {36, 48, 36, 38}},         // top left
    {{708, 710, 36, 48}, {698, 710, 36, 38}},     // top right
    {{36, 38, 340, 352}, {36, 48, 350, 352}},     // bottom left
    {{708, 710, 340, 352}, {698, 710, 350, 352}}, // bottom right
    {{367, 379, 36, 36}},                         // top middle
    {{367, 379, 352, 352}},                       // bottom middle
};

double GapToHole(double ballX, double ballY, const artwork::PocketHole& hole) {
    return std::hypot(ballX + 13 - hole.x, ballY + 13 - hole.y) - 13 - hole.radius;
}

TEST(Artwork, PocketHolesOpenWhereTheShotDropsBalls) {
    const Surface table = artwork::Table();
    ASSERT_EQ(table.Width(), 772);
    ASSERT_EQ(table.Height(), 415);
    for (size_t p = 0; p < 6; ++p) {
        const artwork::PocketHole& hole = artwork::kPocketHoles[p];
        // The hole is drawn dark right through.
        for (double d : {0.0, hole.radius - 3})
            for (auto [dx, dy] : {std::pair{1, 0}, std::pair{0, 1}, std::pair{-1, 0}, std::pair{0, -1}}) {
                const uint32_t px =
                    table.Pixel(static_cast<int>(hole.x + dx * d), static_cast<int>(hole.y + dy * d));
                EXPECT_LT(std::max({Red(px), Green(px), Blue(px)}), 40u) << "pocket " << p;
            }
        // Every place of the zone puts the ball at the hole's lip.
        for (const Zone& z : kPocketZones[p])
            for (double x = z.x0; x <= z.x1; x += 1)
                for (double y = z.y0; y <= z.y1; y += 1)
                    EXPECT_LE(GapToHole(x, y, hole), 6) << "pocket " << p << " zone place " << x << "," << y;
    }
    // A ball resting against a cushion a few pixels away from a zone is not
    // drawn over a hole.
    auto overHole = [](double x, double y) {
        for (const auto& hole : artwork::kPocketHoles)
            if (GapToHole(x, y, hole) < 0)
                return true;
        return false;
    };
    for (double x = 54; x <= 692; x += 1) {
        if (x > 361 && x < 385)
            continue; // the middle pockets' zones and their neighbourhood
        EXPECT_FALSE(overHole(x, 36)) << x;
        EXPECT_FALSE(overHole(x, 352)) << x;
    }
    for (double y = 54; y <= 334; y += 1) {
        EXPECT_FALSE(overHole(36, y)) << y;
        EXPECT_FALSE(overHole(710, y)) << y;
    }
    // The cloth under the balls is green everywhere off the pockets.
    for (int y = 40; y < 375; y += 15)
        for (int x = 40; x < 732; x += 15) {
            if (overHole(x - 13, y - 13))
                continue;
            const uint32_t px = table.Pixel(x, y);
            EXPECT_GT(Green(px), Red(px) + 40) << x << "," << y;
            EXPECT_GT(Green(px), Blue(px) + 30) << x << "," << y;
        }
}

TEST(Artwork, CaptionPictureFollowsTheCaptionPainterLayout) {
    const Surface caption = artwork::CaptionPicture();
    ASSERT_EQ(caption.Width(), 640);
    ASSERT_EQ(caption.Height(), 48);
    // Caption buttons at 241 (close), 259 (restore), 278 (maximize) and 297
    // (minimize): a normal image in rows 0..19 and a different, pressed one in
    // rows 20..39, each with a white glyph.
    for (int left : {241, 259, 278, 297}) {
        EXPECT_FALSE(SameRect(caption, left, 0, caption, left, 20, 19, 20)) << left;
        for (int top : {0, 20}) {
            bool glyph = false;
            for (int y = 0; y < 20; ++y)
                for (int x = 0; x < 19; ++x)
                    glyph = glyph || caption.Pixel(left + x, top + y) == 0xFFFFFF;
            EXPECT_TRUE(glyph) << left << "," << top;
        }
    }
    // The four button images are all different.
    for (int a : {241, 259, 278})
        for (int b : {259, 278, 297})
            if (a < b) {
                EXPECT_FALSE(SameRect(caption, a, 0, caption, b, 0, 19, 20)) << a << " " << b;
            }
    // The middle tile (columns 91..142) repeats seamlessly, and the right
    // piece, which starts at 140, begins as the tile ends.
    for (int x = 91; x <= 142; ++x)
        EXPECT_TRUE(SameRect(caption, x, 0, caption, 91, 0, 1, 48)) << x;
    // The logo stands out of the left piece's ground.
    int logoPixels = 0;
    for (int y = 11; y <= 43; ++y)
        for (int x = 12; x <= 42; ++x)
            logoPixels += caption.Pixel(x, y) != caption.Pixel(50, y);
    EXPECT_GT(logoPixels, 400);
    // The inactive caption, 400 columns on, has its own colours for each piece.
    for (auto [left, width] : {std::pair{0, 90}, std::pair{91, 52}, std::pair{140, 100}})
        EXPECT_FALSE(SameRect(caption, left, 0, caption, left + 400, 0, width, 48)) << left;
}

TEST(Artwork, BorderTilesJoinUpAsAFrame) {
    const Surface border = artwork::BorderPicture();
    ASSERT_EQ(border.Width(), 70);
    ASSERT_EQ(border.Height(), 10);
    for (int i = 0; i < 10; ++i) {
        // Tile 0 (left frame) and tile 4 (right frame) repeat downwards, tile
        // 3 (bottom edge) along: their rows, respectively columns, are equal.
        EXPECT_TRUE(SameRect(border, 0, i, border, 0, 0, 10, 1));
        EXPECT_TRUE(SameRect(border, 40, i, border, 40, 0, 10, 1));
        EXPECT_TRUE(SameRect(border, 30 + i, 0, border, 30, 0, 1, 10));
        // The right frame mirrors the left one.
        EXPECT_EQ(border.Pixel(40 + i, 0), border.Pixel(9 - i, 0));
    }
    // The bottom corners continue the frames above them and the bottom edge.
    EXPECT_TRUE(SameRect(border, 20, 0, border, 0, 0, 1, 10));  // left column of tile 2
    EXPECT_TRUE(SameRect(border, 20, 9, border, 30, 9, 10, 1)); // bottom row of tile 2
    EXPECT_TRUE(SameRect(border, 69, 0, border, 49, 0, 1, 10)); // right column of tile 6
    EXPECT_TRUE(SameRect(border, 60, 9, border, 30, 9, 10, 1)); // bottom row of tile 6
}

TEST(Artwork, PanelPicturesAreDistinctAndSized) {
    std::set<std::vector<uint32_t>> digits;
    for (int d = 0; d < 10; ++d) {
        const Surface s = artwork::Digit(d);
        ASSERT_EQ(s.Width(), 20);
        ASSERT_EQ(s.Height(), 30);
        digits.insert(std::vector<uint32_t>(s.Data(), s.Data() + 600));
    }
    EXPECT_EQ(digits.size(), 10u);

    std::set<std::vector<uint32_t>> faces;
    for (char letter : {'H', 'M', 'L'})
        for (bool pressed : {true, false}) {
            const Surface s = artwork::PrecisionButton(letter, pressed);
            ASSERT_EQ(s.Width(), 32);
            ASSERT_EQ(s.Height(), 19);
            faces.insert(std::vector<uint32_t>(s.Data(), s.Data() + 32 * 19));
        }
    EXPECT_EQ(faces.size(), 6u);

    EXPECT_EQ(artwork::StrengthBar(true), Surface(194, 13, 0x8080FF));
    EXPECT_EQ(artwork::StrengthBar(false), Surface(194, 13, 0xD8D8D8));

    // The cursor: white ground (shown transparent) with a ring and a centre.
    const Surface cursor = artwork::PlacementCursor();
    ASSERT_EQ(cursor.Width(), 32);
    for (auto [x, y] : {std::pair{0, 0}, std::pair{31, 0}, std::pair{0, 31}, std::pair{31, 31}})
        EXPECT_EQ(cursor.Pixel(x, y), 0xFFFFFFu);
    EXPECT_NE(cursor.Pixel(16, 16), 0xFFFFFFu);
    EXPECT_NE(cursor.Pixel(3, 16), 0xFFFFFFu);
}

} // namespace
} // namespace pool
