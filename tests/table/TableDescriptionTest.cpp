// The table descriptions agree with themselves, with both physics and with the
// games' racks: a description that says a pocket is somewhere the physics
// does not take a ball, or a rack that does not fit the cloth, is caught here.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "rules/GameRules.h"
#include "table/Physics.h"
#include "table/TableDescription.h"
#include "table/TablePhysics.h"

namespace pool {
namespace {

constexpr double kDegrees = 180 / 3.14159265358979323846;

TableState Empty() {
    TableState t;
    for (int i = 0; i < kBallCount; ++i)
        t.x[i] = t.y[i] = 10000;
    t.atRest.fill(true);
    return t;
}

class TableDescriptionTest : public testing::TestWithParam<TableKind> {};

TEST_P(TableDescriptionTest, HoldsTogether) {
    const TableDescription& table = DescriptionOf(GetParam());
    EXPECT_EQ(table.kind, GetParam());
    EXPECT_GT(table.ballRadius, 0);
    EXPECT_GT(table.metresPerPixel, 0);
    EXPECT_LT(table.cushionLeft + 2 * table.ballRadius, table.cushionRight);
    EXPECT_LT(table.cushionTop + 2 * table.ballRadius, table.cushionBottom);
    for (size_t k = 0; k < table.pockets.size(); ++k) {
        const PocketDescription& pocket = table.pockets[k];
        SCOPED_TRACE(k);
        // Listed in the order of their ids, and each just beyond the cushion
        // lines it breaks (less than a ball), never out on the wood.
        EXPECT_EQ(static_cast<size_t>(pocket.id), k);
        const double outside = std::max({table.cushionLeft - pocket.aimX, pocket.aimX - table.cushionRight,
                                         table.cushionTop - pocket.aimY, pocket.aimY - table.cushionBottom});
        EXPECT_GT(outside, 0);
        EXPECT_LT(outside, 2 * table.ballRadius);
    }
    EXPECT_LT(table.cushionLeft, table.middleGapLeft);
    EXPECT_LT(table.middleGapLeft, table.middleGapRight);
    EXPECT_LT(table.middleGapRight, table.cushionRight);
    // The head string and the foot spot on the cloth, the spot beyond the
    // string.
    EXPECT_GT(table.HeadStringX(), table.ClothLeft());
    EXPECT_LT(table.HeadStringX() + table.ballRadius, table.footSpotX);
    EXPECT_LE(table.footSpotX, table.cushionRight);
    EXPECT_GE(table.footSpotY, table.cushionTop);
    EXPECT_LE(table.footSpotY, table.cushionBottom);
}

// A cue ball sent into each pocket's mouth toward its aim point drops into
// that pocket, on the table's own physics.
TEST_P(TableDescriptionTest, EachPocketTakesABallSentToIt) {
    const TableDescription& table = DescriptionOf(GetParam());
    for (const PocketDescription& pocket : table.pockets) {
        SCOPED_TRACE(static_cast<int>(pocket.id));
        // From 120 pixels out on the line into the mouth: along the diagonal
        // for a corner pocket, square to the cushion for a middle one.
        const double middleX = (table.cushionLeft + table.cushionRight) / 2;
        const double middleY = (table.cushionTop + table.cushionBottom) / 2;
        const double inX =
            std::fabs(pocket.aimX - middleX) < table.ballRadius ? 0 : (middleX > pocket.aimX ? 1 : -1);
        const double inY = middleY > pocket.aimY ? 1 : -1;
        const double reach = 120 / std::hypot(inX, inY);
        TableState t = Empty();
        t.x[0] = pocket.aimX + inX * reach;
        t.y[0] = pocket.aimY + inY * reach;
        const double angle = std::atan2(-(pocket.aimY - t.y[0]), pocket.aimX - t.x[0]) * kDegrees;
        const ShotResult result = SimulateShotOn(GetParam(), t, angle < 0 ? angle + 360 : angle, 4, CueTip{});
        ASSERT_EQ(result.drops.size(), 1u) << "sent at " << angle;
        EXPECT_EQ(result.drops[0].ball, 0);
        EXPECT_EQ(result.drops[0].pocket, pocket.id) << "sent at " << angle;
    }
}

// Every rack of eight-ball and nine-ball lies on the cloth, no two balls in
// each other.
TEST_P(TableDescriptionTest, TheRacksFitTheCloth) {
    const TableDescription& table = DescriptionOf(GetParam());
    for (GameKind game : {GameKind::EightBall, GameKind::NineBall}) {
        for (uint32_t seed : {1u, 77u, 4000000000u}) {
            const TableState rack = RulesOf(game).Rack(seed, 1);
            std::vector<int> onCloth;
            for (int i = 0; i < kBallCount; ++i) {
                if (std::fabs(rack.x[i]) > 5000)
                    continue;
                onCloth.push_back(i);
                EXPECT_GE(rack.x[i], table.cushionLeft);
                EXPECT_LE(rack.x[i], table.cushionRight);
                EXPECT_GE(rack.y[i], table.cushionTop);
                EXPECT_LE(rack.y[i], table.cushionBottom);
            }
            EXPECT_EQ(onCloth.size(), game == GameKind::EightBall ? 16u : 10u);
            for (size_t a = 0; a < onCloth.size(); ++a)
                for (size_t b = a + 1; b < onCloth.size(); ++b) {
                    const int i = onCloth[a], j = onCloth[b];
                    EXPECT_GE(std::hypot(rack.x[i] - rack.x[j], rack.y[i] - rack.y[j]),
                              2 * table.ballRadius - 1e-3)
                        << "balls " << i << " and " << j << " of a rack of game " << static_cast<int>(game);
                }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Tables, TableDescriptionTest, testing::Values(TableKind::Classic, TableKind::Real));

} // namespace
} // namespace pool
