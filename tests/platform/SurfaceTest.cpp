#include <gtest/gtest.h>

#include "platform/Surface.h"

namespace pool {
namespace {

TEST(RasterOps, CopyAndOrCombinePixels) {
    Surface dst(4, 1);
    Surface src(4, 1);
    const uint32_t before[4] = {0x00FF00, 0x123456, 0xFFFFFF, 0x000000};
    const uint32_t source[4] = {0xFF0000, 0x0F0F0F, 0x00FF00, 0x345678};
    struct Case {
        RasterOp op;
        uint32_t expected[4];
    } cases[] = {
        {RasterOp::SrcCopy, {0xFF0000, 0x0F0F0F, 0x00FF00, 0x345678}},
        {RasterOp::SrcAnd, {0x000000, 0x020406, 0x00FF00, 0x000000}},
        {RasterOp::SrcPaint, {0xFFFF00, 0x1F3F5F, 0xFFFFFF, 0x345678}},
    };
    for (const Case& c : cases) {
        for (int x = 0; x < 4; ++x) {
            dst.SetPixel(x, 0, before[x]);
            src.SetPixel(x, 0, source[x]);
        }
        BitBlt(dst, 0, 0, 4, 1, src, 0, 0, c.op);
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(dst.Pixel(x, 0), c.expected[x]) << "op " << static_cast<int>(c.op) << " x " << x;
    }
}

TEST(RasterOps, ClipsToBothSurfaces) {
    Surface src(26, 26, 0xABCDEF);
    Surface dst(772, 415, 0x000000);
    const Surface untouched = dst;
    // Parked places lie far off the picture and touch nothing.
    for (int place : {10000, -10000}) {
        BitBlt(dst, place, place, 26, 26, src, 0, 0, RasterOp::SrcCopy);
        BitBlt(dst, place, -place, 26, 26, src, 0, 0, RasterOp::SrcPaint);
    }
    EXPECT_EQ(dst, untouched);

    // A copy half over the left edge writes only the visible half.
    BitBlt(dst, -13, 0, 26, 26, src, 0, 0, RasterOp::SrcCopy);
    EXPECT_EQ(dst.Pixel(0, 0), 0xABCDEFu);
    EXPECT_EQ(dst.Pixel(12, 25), 0xABCDEFu);
    EXPECT_EQ(dst.Pixel(13, 0), 0u);
    EXPECT_EQ(dst.Pixel(0, 26), 0u);

    // Reading beyond the source copies only what the source has.
    Surface small(3, 3, 0x111111);
    Surface target(10, 10, 0);
    BitBlt(target, 5, 5, 10, 10, small, 1, 1, RasterOp::SrcCopy);
    EXPECT_EQ(target.Pixel(5, 5), 0x111111u);
    EXPECT_EQ(target.Pixel(6, 6), 0x111111u);
    EXPECT_EQ(target.Pixel(7, 7), 0u);

    // A source offset off the picture copies nothing and writes nothing.
    BitBlt(target, 0, 0, 26, 26, src, 10000, 10000, RasterOp::SrcCopy);
    EXPECT_EQ(target.Pixel(0, 0), 0u);
}

TEST(RasterOps, SelfCopyWithOverlapActsOnASnapshot) {
    Surface s(4, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            s.SetPixel(x, y, static_cast<uint32_t>(y * 4 + x));
    BitBlt(s, 1, 1, 3, 3, s, 0, 0, RasterOp::SrcCopy);
    EXPECT_EQ(s.Pixel(1, 1), 0u);
    EXPECT_EQ(s.Pixel(3, 3), 10u);
}

TEST(Rounding, HalvesGoToTheEvenNeighbour) {
    const std::pair<double, int> cases[] = {{194.5, 194},     {181.5, 182},    {36.5, 36},
                                            {37.5, 38},       {-0.5, 0},       {-1.5, -2},
                                            {522.51666, 523}, {590.0666, 590}, {10000, 10000}};
    for (auto [value, pixel] : cases)
        EXPECT_EQ(ToPixel(value), pixel) << value;
    EXPECT_GT(ToPixel(1e300), 1'000'000);
    EXPECT_LT(ToPixel(-1e300), -1'000'000);
}

TEST(Lines, OnePixelWideWithBothEnds) {
    Surface s(10, 10, 0);
    Line(s, 1, 1, 8, 1, 0xFFFFFF);
    for (int x = 1; x <= 8; ++x)
        EXPECT_EQ(s.Pixel(x, 1), 0xFFFFFFu);
    EXPECT_EQ(s.Pixel(0, 1), 0u);
    EXPECT_EQ(s.Pixel(9, 1), 0u);
    EXPECT_EQ(s.Pixel(1, 0), 0u);

    Surface d(10, 10, 0);
    Line(d, 0, 0, 9, 9, 0xFFFFFF);
    int lit = 0;
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            lit += d.Pixel(x, y) != 0;
    EXPECT_EQ(lit, 10);

    // A line that leaves the picture is clipped, not wrapped.
    Surface c(10, 10, 0);
    Line(c, 5, 5, 500, 5, 0xFFFFFF);
    EXPECT_EQ(c.Pixel(9, 5), 0xFFFFFFu);
    EXPECT_EQ(c.Pixel(0, 6), 0u);
}

} // namespace
} // namespace pool

namespace pool {
namespace {

// Pictures from half a megabyte on live in memory of their own: copies,
// moves and new sizes on either side of that line keep every pixel.
TEST(SurfaceMemory, PicturesOnBothSidesOfTheLargeLineKeepTheirPixels) {
    const struct {
        int width, height;
    } sizes[] = {{10, 10}, {362, 362}, {363, 363}, {772, 415}, {1100, 1100}};
    for (const auto& from : sizes)
        for (const auto& to : sizes) {
            Surface a(from.width, from.height, 0x102030);
            a.SetPixel(from.width - 1, from.height - 1, 0xABCDEF);
            Surface copy = a;
            EXPECT_EQ(copy, a);
            Surface moved = std::move(copy);
            EXPECT_EQ(moved.Pixel(from.width - 1, from.height - 1), 0xABCDEFu);
            moved.Resize(to.width, to.height, 0x445566);
            EXPECT_EQ(moved.Pixel(to.width - 1, to.height - 1), 0x445566u);
            moved = a;
            EXPECT_EQ(moved, a);
        }
}

} // namespace
} // namespace pool
