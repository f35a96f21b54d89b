#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "computer/SelfPlay.h"
#include "network/MatchRoundTrip.h"
#include "rules/Placement.h"
#include "table/Rack.h"

namespace pool::net {
namespace {

using computer::Decision;
using computer::Level;
using computer::SearchInput;
using computer::SelfPlayOptions;
using computer::SelfPlayState;

// A player who strikes at random: at a ball it may hit first, at any ball or
// anywhere, at any strength, and from hand wherever the rules let it. It
// fouls often, and often several times in a row.
Decision WildStroke(const SearchInput& input, uint64_t seed) {
    std::mt19937_64 random(seed);
    Decision d;
    TableState table = input.table;
    const bool rules = input.turn.game != GameKind::Points;
    if (input.cueInHand && !(rules && input.turn.rules.BreakShot)) {
        const BallInHand inHand =
            input.behindHeadString ? BallInHand::BehindHeadString : BallInHand::Anywhere;
        for (int tries = 0; tries < 1000 && !d.place; ++tries) {
            const float x = static_cast<float>(40 + random() % 680),
                        y = static_cast<float>(40 + random() % 330);
            if (CheckPlacementOn(input.turn.game, rules ? inHand : BallInHand::None, table, x, y) ==
                PlacementCheck::Allowed) {
                d.place = true;
                d.placeX = x;
                d.placeY = y;
                table.x[0] = static_cast<double>(x) - 13;
                table.y[0] = static_cast<double>(y) - 13;
            }
        }
    }
    const BallSet onTable = BallsOnTable(table);
    const BallSet legal = rules ? RulesOf(input.turn.game).LegalFirstBalls(input.turn, onTable)
                                : static_cast<BallSet>(onTable & kObjectBalls);
    const BallSet targets = random() % 3 == 0 ? static_cast<BallSet>(onTable & kObjectBalls) : legal;
    std::vector<int> balls;
    for (int ball = 1; ball < kBallCount; ++ball)
        if (HasBall(targets, ball))
            balls.push_back(ball);
    double degrees = static_cast<double>(random() % 3600) / 10;
    if (!balls.empty() && random() % 4 != 0) {
        const int ball = balls[random() % balls.size()];
        degrees = std::atan2(table.y[0] - table.y[ball], table.x[ball] - table.x[0]) * 180 / 3.14159265358979;
        if (degrees < 0)
            degrees += 360;
    }
    d.aim = computer::PlanToward(input.aimAngle, degrees);
    d.power = computer::kMinPower + 2 * static_cast<int>(random() % 97);
    d.pushOut = random() % 2 == 0;
    return d;
}

// What the states reached must include, so that the property says something.
enum Seen : unsigned {
    kGroupTaken = 1 << 0,
    kInHandAnywhere = 1 << 1,
    kInHandBehind = 1 << 2,
    kLaterRack = 1 << 3,
    kBrokenByB = 1 << 4,
    kTwoFouls = 1 << 5,
    kPushOffered = 1 << 6,
    kPushDeclared = 1 << 7,
    kPushChoosing = 1 << 8,
    kPointsInHand = 1 << 9,
    kPointsScored = 1 << 10,
};

// Checks every state it is told and notes what it saw.
struct RoundTrips {
    TableKind kind = TableKind::Classic;
    RoundTripChecker checker;
    unsigned seen = 0;

    void operator()(const SelfPlayState& s) {
        const RackRules& r = s.turn.rules;
        const bool matchStart = s.turn.game == GameKind::Points
                                    ? s.table.x == RackedTable().x && s.table.y == RackedTable().y
                                    : r.RackNo == 1 && r.BreakShot;
        checker.Check({kind, s.turn, s.table, s.cueInHand, s.points}, matchStart);

        const auto when = [this](bool condition, Seen what) {
            if (condition)
                seen |= what;
        };
        when(r.GroupA != BallGroup::Open, kGroupTaken);
        when(r.InHand == BallInHand::Anywhere, kInHandAnywhere);
        when(r.InHand == BallInHand::BehindHeadString && !r.BreakShot, kInHandBehind);
        when(r.RackNo > 1, kLaterRack);
        when(s.turn.game != GameKind::Points && !r.BrokeA, kBrokenByB);
        when(r.FoulsA == 2 || r.FoulsB == 2, kTwoFouls);
        when(r.Push == PushOut::Available, kPushOffered);
        when(r.Push == PushOut::Declared, kPushDeclared);
        when(r.Push == PushOut::Choosing, kPushChoosing);
        when(s.turn.game == GameKind::Points && s.cueInHand, kPointsInHand);
        when(s.points[0] + s.points[1] > 0, kPointsScored);
    }
};

// Every state self-play reaches, with a wild player who fouls often and with
// every shot from hand, in all three games on both tables, is stored and
// loaded, kept with its shot log and taken by a peer, and comes back equal.
TEST(MatchRoundTrip, EveryStateSelfPlayReachesComesBackFromFilesAndThePeer) {
    struct Case {
        GameKind game;
        unsigned mustSee;
    } cases[] = {
        {GameKind::Points, kPointsInHand | kPointsScored},
        {GameKind::EightBall, kGroupTaken | kInHandAnywhere | kInHandBehind | kLaterRack | kBrokenByB},
        {GameKind::NineBall, kInHandAnywhere | kLaterRack | kBrokenByB | kTwoFouls | kPushOffered |
                                 kPushDeclared | kPushChoosing},
    };
    uint64_t seed = 29;
    for (const Case& c : cases)
        for (const TableKind kind : {TableKind::Classic, TableKind::Real})
            for (const bool fromHand : {false, true}) {
                SCOPED_TRACE(testing::Message() << "game " << static_cast<int>(c.game) << ", table "
                                                << static_cast<int>(kind) << (fromHand ? ", from hand" : ""));
                RoundTrips trips;
                trips.kind = kind;
                SelfPlayOptions options;
                options.table = kind;
                options.game = c.game;
                options.fouls = fromHand;
                options.raceTo = 3;
                options.shotCap = 60;
                options.onState = [&trips](const SelfPlayState& s) { trips(s); };
                computer::PlayRacks(Level::Beginner, 12, ++seed, WildStroke, options);
                EXPECT_GT(trips.checker.States(), 50);
                EXPECT_EQ(trips.checker.FaultCount(), 0);
                for (const std::string& fault : trips.checker.Faults())
                    ADD_FAILURE() << fault;
                if (!fromHand) {
                    EXPECT_EQ(trips.seen & c.mustSee, c.mustSee) << std::hex << trips.seen;
                }
            }
}

// The computer's own strokes at every level reach states the wild player
// may not (its safeties, its push-outs); a few of each game are enough here,
// the selfplay tool's --check-files runs them rack after rack.
TEST(MatchRoundTrip, TheComputersStatesAtEveryLevelComeBack) {
    uint64_t seed = 7;
    for (int level = 0; level < 4; ++level)
        for (const GameKind game : {GameKind::Points, GameKind::EightBall, GameKind::NineBall}) {
            SCOPED_TRACE(testing::Message() << "level " << level << ", game " << static_cast<int>(game));
            RoundTrips trips;
            trips.kind = (level + static_cast<int>(game)) % 2 == 0 ? TableKind::Classic : TableKind::Real;
            SelfPlayOptions options;
            options.table = trips.kind;
            options.game = game;
            options.shotCap = 2;
            options.onState = [&trips](const SelfPlayState& s) { trips(s); };
            computer::PlayRacks(static_cast<Level>(level), 1, ++seed, {}, options);
            EXPECT_GE(trips.checker.States(), 2);
            EXPECT_EQ(trips.checker.FaultCount(), 0);
            for (const std::string& fault : trips.checker.Faults())
                ADD_FAILURE() << fault;
        }
}

} // namespace
} // namespace pool::net
