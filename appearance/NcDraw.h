#pragma once
// Small drawing pieces of the caption and the popup menus: filled
// rectangles, 3-D edges in the system colours, and the tick and bullet of a
// ticked menu entry.

#include "appearance/NcWindow.h"

namespace pool {

// A one-pixel 3-D edge: raised (light top and left, shadow bottom and right)
// or sunken (the other way round).
enum class Edge { RaisedInner, SunkenOuter };
inline constexpr unsigned BF_LEFT = 1, BF_TOP = 2, BF_RIGHT = 4, BF_BOTTOM = 8, BF_RECT = 15;

void FillRect(Surface& target, const Rect& rect, ColorRef colour);
void DrawEdge(Surface& target, const Rect& rect, Edge edge, unsigned sides = BF_RECT);
// The tick (or, for a radio entry, the bullet) of a ticked menu entry,
// centred in box; glyphSize is the pixel size of the glyph font.
void DrawMenuGlyph(Surface& target, const Rect& box, ColorRef colour, bool radio, int glyphSize);

// A colour setting as a plain colour: red + 256 green + 65536 blue stays as
// it is, 0x80000000 plus a system colour index becomes that system colour,
// and anything else cannot be translated and becomes -1 (0xFFFFFFFF).
ColorRef TranslateColor(ColorRef colour);

// A colour as the Surface stores it (0xRRGGBB).
uint32_t ToSurfaceColour(ColorRef colour);

} // namespace pool
