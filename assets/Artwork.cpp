#include "assets/Artwork.h"

#include <algorithm>
#include <cmath>

namespace pool::artwork {

namespace {

uint32_t Pack(int r, int g, int b) {
    auto c = [](int v) { return static_cast<uint32_t>(std::clamp(v, 0, 255)); };
    return (c(r) << 16) | (c(g) << 8) | c(b);
}

void FillRect(Surface& s, int x, int y, int w, int h, uint32_t rgb) {
    for (int yy = y; yy < y + h; ++yy)
        for (int xx = x; xx < x + w; ++xx)
            s.SetPixel(xx, yy, rgb);
}

void FillDisc(Surface& s, double cx, double cy, double r, uint32_t rgb) {
    for (int y = static_cast<int>(cy - r - 1); y <= static_cast<int>(cy + r + 1); ++y)
        for (int x = static_cast<int>(cx - r - 1); x <= static_cast<int>(cx + r + 1); ++x) {
            const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
            if (dx * dx + dy * dy <= r * r)
                s.SetPixel(x, y, rgb);
        }
}

} // namespace

Surface Table() {
    Surface s(772, 415);
    s.Fill(Pack(110, 70, 40));
    FillRect(s, 36, 36, 700, 342, Pack(20, 120, 50));
    const double pockets[6][2] = {{36, 36}, {386, 30}, {736, 36}, {36, 378}, {386, 384}, {736, 378}};
    for (const auto& p : pockets)
        FillDisc(s, p[0], p[1], 18, Pack(10, 10, 10));
    return s;
}

Surface BallSheet() {
    Surface s(208, 156);
    s.Fill(0);
    const uint32_t colours[6] = {Pack(245, 245, 245), Pack(30, 60, 200),  Pack(130, 70, 30),
                                 Pack(20, 140, 40),   Pack(200, 30, 30), Pack(230, 200, 20)};
    for (int row = 0; row < 6; ++row)
        for (int frame = 0; frame < 8; ++frame) {
            const int x0 = frame * 26, y0 = row * 26;
            FillDisc(s, x0 + 13, y0 + 13, 13, colours[row]);
            const double a = frame * 3.14159265358979 / 4;
            const uint32_t spot = row == 0 ? Pack(60, 60, 60) : Pack(255, 255, 255);
            FillDisc(s, x0 + 13 + 7 * std::cos(a), y0 + 13 - 7 * std::sin(a), 3, spot);
        }
    return s;
}

Surface BallMask() {
    Surface s(26, 26);
    s.Fill(0xFFFFFF);
    FillDisc(s, 13, 13, 13, 0);
    return s;
}

Surface StrengthBar(bool full) {
    Surface s(194, 13);
    s.Fill(full ? Pack(128, 128, 255) : Pack(216, 216, 216));
    return s;
}

Surface Digit(int digit) {
    Surface s(20, 30);
    s.Fill(0);
    // Seven segments: a b c d e f g.
    static const int kSegments[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};
    const int bits = kSegments[std::clamp(digit, 0, 9)];
    const uint32_t on = Pack(255, 210, 40);
    if (bits & 0x01) FillRect(s, 4, 2, 12, 3, on);
    if (bits & 0x02) FillRect(s, 15, 4, 3, 10, on);
    if (bits & 0x04) FillRect(s, 15, 16, 3, 10, on);
    if (bits & 0x08) FillRect(s, 4, 25, 12, 3, on);
    if (bits & 0x10) FillRect(s, 2, 16, 3, 10, on);
    if (bits & 0x20) FillRect(s, 2, 4, 3, 10, on);
    if (bits & 0x40) FillRect(s, 4, 13, 12, 3, on);
    return s;
}

Surface PrecisionButton(char letter, bool pressed) {
    Surface s(32, 19);
    s.Fill(pressed ? Pack(150, 150, 150) : Pack(200, 200, 200));
    (void)letter;
    return s;
}

Surface PlacementCursor() {
    Surface s(32, 32);
    s.Fill(0xFFFFFF);
    FillDisc(s, 16, 16, 12, Pack(240, 240, 240));
    return s;
}

Surface CaptionPicture() {
    Surface s(640, 48);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 640; ++x)
            s.SetPixel(x, y, x < 400 ? Pack(20, 60 + y, 120 + y) : Pack(90, 90 + y, 110 + y));
    return s;
}

Surface BorderPicture() {
    Surface s(70, 10);
    s.Fill(Pack(30, 80, 140));
    return s;
}

} // namespace pool::artwork
