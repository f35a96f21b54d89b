// Snooker's rulings on hand-made frames: values, fouls, respotting, the
// colours in order, the free ball, the fouled player's choice and the end of
// a frame and a match.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "rules/Snooker.h"

namespace pool::snooker {
namespace {

// A red is known by its ball number, not by one shared value: the case with two reds pots 3 and 7,
// and both count one point.
constexpr int kRed = 3; // any red

// One row of the table: the frame before, the stroke, the ruling Judge must give and the frame
// Apply must leave. Either penalty or scored is 0 in each row, since a foul scores nothing for the
// striker and a fair stroke costs nothing.
struct StrokeCase {
    const char* name;
    // Null where the new frame already fits, with a red on and 15 reds up.
    std::function<void(Frame&)> setUp; // from a new frame, player one at the table
    // Filled in the order first ball hit, balls potted, cue ball potted, ball nominated. A first
    // ball of -1 means that nothing was hit.
    Stroke stroke;
    bool foul;
    int penalty, scored;
    // Compared as a vector, so order counts: blue and green potted together must be listed in the
    // order they were potted.
    std::vector<int> respot;
    BallOn onAfter;
    // Index of the player at the table next: 0 when the visit goes on, 1 when it ends.
    int strikerAfter;
    int redsAfter;
};

// Changes only these two fields, so striker and points stay as NewMatch left them. A case that
// needs a free ball sets that flag itself.
void On(Frame& f, BallOn on, int reds) {
    f.on = on;
    f.redsOnTable = reds;
}

// A foul costs the highest of four, the ball on and the balls wrongly hit, potted or nominated.
// Hitting the brown (4) with the green (3) on costs 4, while a pink potted off the blue costs 6.
// Reds never come back, even after a foul, but a colour does unless it was fairly potted in its
// turn.
const StrokeCase kStrokes[] = {
    {"a red potted", nullptr, {kRed, {kRed}}, false, 0, 1, {}, BallOn::AnyColour, 0, 14},
    {"two reds in one stroke", nullptr, {kRed, {kRed, 7}}, false, 0, 2, {}, BallOn::AnyColour, 0, 13},
    {"no pot ends the visit", nullptr, {kRed, {}}, false, 0, 0, {}, BallOn::Red, 1, 15},
    {"the black hit before a red", nullptr, {kBlack, {}}, true, 7, 0, {}, BallOn::Red, 1, 15},
    {"nothing hit", nullptr, {-1, {}}, true, 4, 0, {}, BallOn::Red, 1, 15},
    {"a red and the cue ball down", nullptr, {kRed, {kRed}, true}, true, 4, 0, {}, BallOn::Red, 1, 14},
    {"a red and the pink down: the red stays down, the pink goes back",
     nullptr,
     {kRed, {kRed, kPink}},
     true,
     6,
     0,
     {kPink},
     BallOn::Red,
     1,
     14},
    {"the colour after a red is respotted",
     [](Frame& f) { On(f, BallOn::AnyColour, 10); },
     {kPink, {kPink}},
     false,
     0,
     6,
     {kPink},
     BallOn::Red,
     0,
     10},
    {"the blue nominated, the pink hit first",
     [](Frame& f) { On(f, BallOn::AnyColour, 10); },
     {kPink, {}, false, kBlue},
     true,
     6,
     0,
     {},
     BallOn::Red,
     1,
     10},
    {"the black nominated, a red hit first",
     [](Frame& f) { On(f, BallOn::AnyColour, 10); },
     {kRed, {}, false, kBlack},
     true,
     7,
     0,
     {},
     BallOn::Red,
     1,
     10},
    {"two colours after a red",
     [](Frame& f) { On(f, BallOn::AnyColour, 10); },
     {kBlue, {kBlue, kGreen}},
     true,
     5,
     0,
     {kBlue, kGreen},
     BallOn::Red,
     1,
     10},
    {"the colour after the last red, then the yellow is on",
     [](Frame& f) { On(f, BallOn::AnyColour, 0); },
     {kBlack, {kBlack}},
     false,
     0,
     7,
     {kBlack},
     BallOn::Yellow,
     0,
     0},
    {"a foul after the last red leaves the yellow on",
     [](Frame& f) { On(f, BallOn::AnyColour, 0); },
     {-1, {}},
     true,
     4,
     0,
     {},
     BallOn::Yellow,
     1,
     0},
    {"the yellow in order stays down",
     [](Frame& f) { On(f, BallOn::Yellow, 0); },
     {kYellow, {kYellow}},
     false,
     0,
     2,
     {},
     BallOn::Green,
     0,
     0},
    {"the green hit with the brown first",
     [](Frame& f) { On(f, BallOn::Green, 0); },
     {kBrown, {}},
     true,
     4,
     0,
     {},
     BallOn::Green,
     1,
     0},
    {"the blue on, the pink potted off it",
     [](Frame& f) { On(f, BallOn::Blue, 0); },
     {kBlue, {kPink}},
     true,
     6,
     0,
     {kPink},
     BallOn::Blue,
     1,
     0},
    {"the ball on potted in a foul goes back",
     [](Frame& f) { On(f, BallOn::Brown, 0); },
     {kBrown, {kBrown}, true},
     true,
     4,
     0,
     {kBrown},
     BallOn::Brown,
     1,
     0},
    {"a free ball for a red: the blue counts one and goes back",
     [](Frame& f) { f.freeBall = true; },
     {kBlue, {kBlue}, false, kBlue},
     false,
     0,
     1,
     {kBlue},
     BallOn::AnyColour,
     0,
     15},
    {"a free ball and a red both count",
     [](Frame& f) { f.freeBall = true; },
     {kBlue, {kBlue, kRed}, false, kBlue},
     false,
     0,
     2,
     {kBlue},
     BallOn::AnyColour,
     0,
     14},
    {"a free ball for the green: the pink counts three, the green stays on",
     [](Frame& f) {
         // The free ball takes the value of the ball on, so the pink earns the green's 3 and not
         // its own 6. The green is still on the table, hence it stays on.
         On(f, BallOn::Green, 0);
         f.freeBall = true;
     },
     {kPink, {kPink}, false, kPink},
     false,
     0,
     3,
     {kPink},
     BallOn::Green,
     0,
     0},
    {"the free ball and the ball on both down: only the ball on scores",
     [](Frame& f) {
         // The score is 3, not 3 + 3. The green really went down this time, so the brown is next.
         On(f, BallOn::Green, 0);
         f.freeBall = true;
     },
     {kPink, {kPink, kGreen}, false, kPink},
     false,
     0,
     3,
     {kPink},
     BallOn::Brown,
     0,
     0},
    {"the free ball missed: the foul is worth the ball on",
     [](Frame& f) {
         // The nominated black stands in for the yellow, worth 2, so the penalty is the minimum of
         // 4 and not the black's 7. The next row is the contrast: the same black without a free
         // ball costs 7.
         On(f, BallOn::Yellow, 0);
         f.freeBall = true;
     },
     {-1, {}, false, kBlack},
     true,
     4,
     0,
     {},
     BallOn::Yellow,
     1,
     0},
    {"without a free ball the nominated black is no ball on",
     [](Frame& f) { On(f, BallOn::Yellow, 0); },
     {kBlack, {kBlack}, false, kBlack},
     true,
     7,
     0,
     {kBlack},
     BallOn::Yellow,
     1,
     0},
};

// Judge gives the ruling and Apply carries it out; both halves are checked for each row. Every row
// gets its own new match, so no score or turn leaks into the next.
TEST(SnookerRules, JudgeEachStroke) {
    for (const StrokeCase& c : kStrokes) {
        SCOPED_TRACE(c.name);
        Frame frame = NewMatch(3);
        // Calling an empty std::function throws, so rows without a set-up must skip it.
        if (c.setUp)
            c.setUp(frame);
        // Copied after the set-up and before Apply, so the differences in points below come from
        // this stroke alone.
        const Frame before = frame;
        const Ruling ruling = Judge(frame, c.stroke);
        EXPECT_EQ(ruling.foul, c.foul);
        EXPECT_EQ(ruling.penalty, c.penalty);
        EXPECT_EQ(ruling.scored, c.scored);
        EXPECT_EQ(ruling.respot, c.respot);
        EXPECT_FALSE(ruling.note.empty());
        Apply(frame, c.stroke, ruling);
        EXPECT_EQ(frame.on, c.onAfter);
        EXPECT_EQ(frame.striker, c.strikerAfter);
        EXPECT_EQ(frame.redsOnTable, c.redsAfter);
        // Player one strikes in every row, so what is scored goes to index 0 and the penalty to
        // index 1.
        EXPECT_EQ(frame.points[0], before.points[0] + c.scored);
        EXPECT_EQ(frame.points[1], before.points[1] + c.penalty);
        EXPECT_EQ(frame.cueInHand, c.stroke.cuePotted);
        EXPECT_FALSE(frame.freeBall); // only a new foul that snookers gives one
        // Holds for the whole table because no row is played with the black as the ball on in the
        // final sequence.
        EXPECT_FALSE(frame.frameOver);
    }
}

TEST(SnookerRules, ABreakAddsUpUntilTheVisitEnds) {
    Frame frame = NewMatch(1);
    const std::vector<Stroke> visit = {
        {kRed, {kRed}}, {kBlack, {kBlack}}, {kRed, {kRed}}, {kPink, {kPink}}, {kRed, {}}};
    // Judge runs before Apply is entered, so each ruling is made on the frame as it stood before
    // that stroke.
    for (const Stroke& stroke : visit)
        Apply(frame, stroke, Judge(frame, stroke));
    // 1 + 7 + 1 + 6 = 15. The last red is hit but not potted, which ends the visit: the running
    // break falls to 0 and the highest break keeps the 15.
    EXPECT_EQ(frame.points[0], 15);
    EXPECT_EQ(frame.highestBreak[0], 15);
    EXPECT_EQ(frame.currentBreak, 0);
    EXPECT_EQ(frame.striker, 1);
}

TEST(SnookerRules, TheFouledPlayerMayHaveTheOffenderPlayAgainWithoutAFreeBall) {
    Frame frame = NewMatch(1);
    const Stroke miss{-1, {}};
    Apply(frame, miss, Judge(frame, miss));
    ASSERT_EQ(frame.striker, 1);
    // The snooker is reported after Apply, once the foul is on record; the second half of the test
    // shows that the same call does nothing after a fair stroke.
    SetSnookeredAfterFoul(frame, true);
    EXPECT_TRUE(frame.freeBall);
    // Handing the table back also withdraws the free ball, which belonged to the fouled player.
    OffenderPlaysAgain(frame);
    EXPECT_EQ(frame.striker, 0);
    EXPECT_FALSE(frame.freeBall);
    // A fair stroke gives no free ball, snookered or not.
    const Stroke fair{kRed, {}};
    Apply(frame, fair, Judge(frame, fair));
    SetSnookeredAfterFoul(frame, true);
    EXPECT_FALSE(frame.freeBall);
}

TEST(SnookerRules, TheBlackEndsTheFrameOrIsRespottedWhenLevel) {
    struct Case {
        const char* name;
        int pointsA, pointsB;
        Stroke stroke;
        bool frameOver;
        // -1 as long as nobody has won the frame.
        int winner;
        bool respotted;
    };
    // Both a potted black and a foul on it move 7 points. 30 + 7 beats 36 but only equals 37,
    // which brings the respot. A foul at 40 to 35 makes it 40 to 42 and loses, while at 40 to 30
    // it makes 40 to 37 and the offender still wins.
    const Case cases[] = {
        {"potted by the player ahead", 40, 30, {kBlack, {kBlack}}, true, 0, false},
        {"potted to win by one", 30, 36, {kBlack, {kBlack}}, true, 0, false},
        {"potted to draw level", 30, 37, {kBlack, {kBlack}}, false, -1, true},
        {"a foul on the last black", 40, 30, {kBlack, {}, true}, true, 0, false},
        {"a foul that loses the frame", 40, 35, {-1, {}}, true, 1, false},
        {"missed fairly: play goes on", 40, 30, {kBlack, {}}, false, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Frame frame = NewMatch(3);
        On(frame, BallOn::Black, 0);
        frame.points = {c.pointsA, c.pointsB};
        const Ruling ruling = Judge(frame, c.stroke);
        Apply(frame, c.stroke, ruling);
        EXPECT_EQ(frame.frameOver, c.frameOver);
        EXPECT_EQ(frame.frameWinner, c.winner);
        EXPECT_EQ(frame.respottedBlack, c.respotted);
        // Level at 37 each, the frame stays open with the black as the only ball on.
        if (c.respotted) {
            EXPECT_EQ(ruling.respot, std::vector<int>{kBlack});
            EXPECT_EQ(frame.on, BallOn::Black);
            EXPECT_EQ(frame.striker, 1); // the player who did not pot it, from hand
            EXPECT_TRUE(frame.cueInHand);
            // The next score decides.
            const Stroke potted{kBlack, {kBlack}};
            // Player two pots it for 44 to 37, so one more score settles the frame.
            Apply(frame, potted, Judge(frame, potted));
            EXPECT_TRUE(frame.frameOver);
            EXPECT_EQ(frame.frameWinner, 1);
        }
        // The guard also protects the index: a winner of -1 cast to size_t would reach far outside
        // the array.
        if (c.frameOver) {
            EXPECT_EQ(frame.framesWon[static_cast<size_t>(c.winner)], 1);
        }
    }
}

// Jumps straight to the last black in each frame instead of playing it out; only the counting of
// frames and the change of breaker matter here.
TEST(SnookerRules, FramesMakeABestOfMatchWithTheBreakAlternating) {
    Frame frame = NewMatch(3);
    for (int k = 0; k < 2; ++k) {
        EXPECT_EQ(frame.breaker, k % 2);
        EXPECT_EQ(frame.striker, k % 2);
        On(frame, BallOn::Black, 0);
        // The second frame opens with player two at the table. Putting player one back lets the
        // same player win twice, which decides a best of three without a third frame.
        frame.striker = 0;
        frame.points = {10, 0};
        const Stroke potted{kBlack, {kBlack}};
        Apply(frame, potted, Judge(frame, potted));
        ASSERT_TRUE(frame.frameOver);
        EXPECT_EQ(frame.matchOver, k == 1);
        // After the deciding frame no new one is started, so the reds stay at the 0 set above
        // instead of returning to 15.
        if (!frame.matchOver)
            StartNextFrame(frame);
        EXPECT_EQ(frame.redsOnTable, frame.matchOver ? 0 : 15);
    }
    EXPECT_EQ(frame.framesWon[0], 2);
}

TEST(SnookerRules, PointsLeftAndSnookersNeeded) {
    Frame frame = NewMatch(1);
    // 15 reds each with a black make 15 * 8 = 120, and the six colours in order add 27.
    EXPECT_EQ(PointsRemaining(frame), 147);
    On(frame, BallOn::AnyColour, 3);
    // A colour is still owed for the red just potted, 7 at best; then come 3 * 8 for the reds and
    // 27 for the colours.
    EXPECT_EQ(PointsRemaining(frame), 7 + 24 + 27);
    On(frame, BallOn::Pink, 0);
    EXPECT_EQ(PointsRemaining(frame), 13);
    frame.points = {60, 47};
    // Being able to draw level is enough to need no snookers. One point more, 14 behind with 13
    // left, tips it.
    EXPECT_FALSE(NeedsSnookers(frame, 1)); // 13 behind, 13 left
    frame.points = {61, 47};
    EXPECT_TRUE(NeedsSnookers(frame, 1));
    EXPECT_FALSE(NeedsSnookers(frame, 0));
}

TEST(SnookerRules, AColourGoesToItsOwnSpotOrTheHighestFreeOne) {
    struct Case {
        int colour;
        // Spots are named by the colour that owns them, so the same constants serve for balls and
        // spots.
        std::set<int> taken;
        int spot;
    };
    // The colour's own spot comes first, then the free spot of highest value: with black, pink and
    // blue taken, the black goes to the brown's. With all six taken there is no spot, and the
    // answer is -1.
    const Case cases[] = {
        {kGreen, {}, kGreen},
        {kGreen, {kGreen}, kBlack},
        {kGreen, {kGreen, kBlack}, kPink},
        {kBlack, {kBlack, kPink, kBlue}, kBrown},
        {kYellow, {kYellow, kGreen, kBrown, kBlue, kPink, kBlack}, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SpotFor(c.colour, [&](int spot) { return c.taken.count(spot) == 0; }), c.spot) << c.colour;
}

} // namespace
} // namespace pool::snooker
