/*
 * Draws the small parts of captions and menus pixel by pixel and converts between colour forms.
 * Callers pass a ColorRef, with red in the low byte; FillRect and DrawMenuGlyph convert it through
 * ToSurfaceColour just before writing. DrawEdge is built from one-pixel FillRect calls, so it
 * inherits their clipping.
 */
#include "appearance/NcDraw.h"

#include <algorithm>
#include <cmath>

#include "appearance/NcPlatform.h"

namespace pool {

// The top byte selects the form. 0x8000000F asks the platform for system colour 15, while
// 0x8000001F (31) lies past the last accepted index and gives 0xFFFFFFFF.
ColorRef TranslateColor(ColorRef colour) {
    constexpr ColorRef kSystem = 0x80000000u;
    constexpr ColorRef kInvalid = 0xFFFFFFFFu;
    switch (colour >> 24) {
    case 0x00:
        return colour;
    case 0x02: // a palette-relative colour is its red, green and blue
        return colour & 0xFFFFFF;
    case 0x80:
        return (colour & 0xFFFFFF) <= 30 ? Platform().SysColor(static_cast<int>(colour - kSystem)) : kInvalid;
    default:
        return kInvalid;
    }
}

// Swaps red and blue and drops the top byte: 0x000080FF becomes 0xFF8000. The invalid colour
// 0xFFFFFFFF therefore comes out as white.
uint32_t ToSurfaceColour(ColorRef colour) {
    return ((colour & 0xFF) << 16) | (colour & 0xFF00) | ((colour >> 16) & 0xFF);
}

// Right and bottom are exclusive. Clipping to the surface lets callers pass oversized rectangles,
// and an empty or inverted one draws nothing.
void FillRect(Surface& target, const Rect& rect, ColorRef colour) {
    const uint32_t rgb = ToSurfaceColour(colour);
    const int left = std::max(rect.left, 0), right = std::min(rect.right, target.Width());
    const int top = std::max(rect.top, 0), bottom = std::min(rect.bottom, target.Height());
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            target.SetPixel(x, y, rgb);
}

void DrawEdge(Surface& target, const Rect& rect, Edge edge, unsigned sides) {
    if (rect.Width() <= 0 || rect.Height() <= 0)
        return;
    const ColorRef light = Platform().SysColor(COLOR_3DHILIGHT);
    const ColorRef shadow = Platform().SysColor(COLOR_BTNSHADOW);
    const ColorRef topLeft = edge == Edge::RaisedInner ? light : shadow;
    const ColorRef bottomRight = edge == Edge::RaisedInner ? shadow : light;
    // The top and left lines stop one pixel short, leaving the top-right and bottom-left corners
    // to the other colour.
    if (sides & BF_TOP)
        FillRect(target, {rect.left, rect.top, rect.right - 1, rect.top + 1}, topLeft);
    if (sides & BF_LEFT)
        FillRect(target, {rect.left, rect.top, rect.left + 1, rect.bottom - 1}, topLeft);
    if (sides & BF_RIGHT)
        FillRect(target, {rect.right - 1, rect.top, rect.right, rect.bottom}, bottomRight);
    if (sides & BF_BOTTOM)
        FillRect(target, {rect.left, rect.bottom - 1, rect.right, rect.bottom}, bottomRight);
}

void DrawMenuGlyph(Surface& target, const Rect& box, ColorRef colour, bool radio, int glyphSize) {
    const uint32_t rgb = ToSurfaceColour(colour);
    // The glyph is laid out on a 7 x 7 grid, scaled for large fonts.
    const int scale = std::max(1, static_cast<int>(std::lround(glyphSize / 13.0)));
    const int size = 7 * scale;
    const int x0 = box.left + (box.Width() - size) / 2;
    const int y0 = box.top + (box.Height() - size) / 2;
    if (radio) {
        const double centre = size / 2.0, radius = 2.5 * scale;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                // Distances are measured from pixel centres, so at scale 1 the bullet is 5 x 5
                // pixels without its corners.
                const double dx = x + 0.5 - centre, dy = y + 0.5 - centre;
                if (dx * dx + dy * dy <= radius * radius)
                    target.SetPixel(x0 + x, y0 + y, rgb);
            }
        return;
    }
    // A tick three grid cells thick: down from the left to the low point,
    // then up to the right.
    for (int t = 0; t < 3 * scale; ++t) {
        const double y = y0 + 2 * scale + t;
        Line(target, x0, y, x0 + 2 * scale, y + 2 * scale, rgb);
        Line(target, x0 + 2 * scale, y + 2 * scale, x0 + 6 * scale, y - 2 * scale, rgb);
    }
}

} // namespace pool
