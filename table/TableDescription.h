#pragma once
// A table described once, as data: its scale, its balls, the cushion lines,
// the pockets and the spots and lines the games use. The rules, the computer,
// practice and the real table's physics read their numbers from here.
//
// Positions are pixels of the table picture. A ball's position is kept as the
// top-left corner of its picture (as the classic table keeps it); its centre
// lies a radius further right and down. The description gives both where a
// game needs them, always derived from the same few numbers.

#include <array>

#include "table/Physics.h"
#include "table/TableKind.h"

namespace pool {

struct PocketDescription {
    PocketId id;
    // Where a ball's corner heads when it goes in: the middle of the mouth,
    // a little inside it.
    double aimX, aimY;
};

struct TableDescription {
    TableKind kind;
    const char* name;
    // Scale: metres of cloth a pixel spans.
    double metresPerPixel;
    // The balls: radius in pixels, mass in kilograms.
    double ballRadius;
    double ballMass;
    // The lines the cushions' noses put a ball's corner on: a ball whose
    // corner lies on one touches that cushion.
    double cushionLeft, cushionTop, cushionRight, cushionBottom;
    // The middle pockets open the long cushions for corners whose x lies in
    // this range, both ends included.
    double middleGapLeft, middleGapRight;
    // A corner pocket takes a ball whose corner has come within `cornerDepth`
    // of one of its cushion lines and within `cornerReach` of the other.
    double cornerDepth, cornerReach;
    std::array<PocketDescription, 6> pockets;
    // The foot spot, as a ball's corner: the front ball of a pool rack, and
    // where a ball brought back to the table goes.
    double footSpotX, footSpotY;

    // The cloth as the balls' centres cover it: a centre on these lines is a
    // ball touching the cushion.
    constexpr double ClothLeft() const { return cushionLeft + ballRadius; }
    constexpr double ClothRight() const { return cushionRight + ballRadius; }
    constexpr double ClothTop() const { return cushionTop + ballRadius; }
    constexpr double ClothBottom() const { return cushionBottom + ballRadius; }
    // The head string crosses the cloth a quarter of its length from the
    // breaking end (the left one): a cue ball whose centre's x is at most
    // this lies behind it.
    constexpr double HeadStringX() const { return ClothLeft() + (ClothRight() - ClothLeft()) / 4; }
};

// The classic table: the picture's own pixels, its cushions and pockets as the
// fixed-step physics has them.
inline constexpr TableDescription kClassicTable{
    TableKind::Classic,
    "经典球台",
    0.05715 / 26,
    13,
    0.17,
    36,
    36,
    710,
    352,
    367,
    379,
    2,
    12,
    {{
        {PocketId::TopLeft, 28, 28},
        {PocketId::TopRight, 718, 28},
        {PocketId::BottomLeft, 28, 360},
        {PocketId::BottomRight, 718, 360},
        {PocketId::TopMiddle, 373, 22},
        {PocketId::BottomMiddle, 373, 366},
    }},
    500,
    194.5,
};

// The real table: the classic table's cloth and pockets at 57.15 mm a ball,
// with balls that slide, roll and spin.
inline constexpr TableDescription kRealTable = [] {
    TableDescription real = kClassicTable;
    real.kind = TableKind::Real;
    real.name = "真实球台";
    return real;
}();

constexpr const TableDescription& DescriptionOf(TableKind kind) {
    return kind == TableKind::Real ? kRealTable : kClassicTable;
}

} // namespace pool
