/*
 * Checks the rules of eight-ball, nine-ball and the points game, first stroke by stroke and then
 * over short matches. The stroke cases give a turn, the balls on the table and the facts of a
 * stroke straight to the judging code, so no physics runs there and a wrong result points at the
 * rules alone. The match tests feed each outcome into the next turn, where the order of stroke,
 * choice and new rack matters. Further tests cover racks, respotting, the facts taken from
 * simulated strokes, and the global `game` state, which is reset after use.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "rules/GameRules.h"
#include "rules/Scoring.h"
#include "table/Rack.h"
#include "table/TablePhysics.h"

namespace pool {
namespace {

// Builds a set from exactly the numbers given. Unlike Range it adds no cue ball, so a table that
// has one must name 0, as in Balls({0, 7}).
BallSet Balls(std::initializer_list<int> balls) {
    BallSet set = 0;
    for (int ball : balls)
        set |= BallBit(ball);
    return set;
}

// Every ball from `first` to `last`, and the cue ball.
BallSet Range(int first, int last) {
    // The cue ball's bit goes in before the loop, so Range(4, 9) holds seven balls: 0 and 4 to 9.
    BallSet set = BallBit(0);
    for (int ball = first; ball <= last; ++ball)
        set |= BallBit(ball);
    return set;
}

// The order of `drops` counts: on an open table the first entry decides the group. A 0 among the
// drops is the cue ball, while a 0 as `firstContact` means that no ball was hit. The members are
// filled by position, so this has to follow the order in which ShotFacts declares them.
ShotFacts Facts(std::vector<int> drops, int firstContact, bool cushion) {
    return ShotFacts{std::move(drops), firstContact, cushion};
}

// What a case expects of the outcome; the fields not named stay as a plain
// stroke leaves them.
struct Want {
    // The cases name these fields in designated initializers, which C++ accepts only in the order
    // of declaration. Moving a field here breaks the cases that name it together with another one.
    // An empty {} stands for a legal stroke without a pot, after which the turn passes.
    Foul foul = Foul::None;
    bool stays = false;
    RackEnd end = RackEnd::None;
    // Compared only when `end` is not None. A case that ends the rack and leaves this out
    // therefore expects that the shooter does not win it.
    bool shooterWins = false;
    BallGroup assigned = BallGroup::Open;
    BallInHand inHand = BallInHand::None;
    std::vector<int> respotted{};
    int foulsInRow = 0;
    bool pushOutOffered = false;
    bool choose = false;
};

struct RuleCase {
    const char* name;
    TurnState turn;
    // The balls as they lay before the stroke, so a ball that drops is still in the set: the 8
    // potted after the group is judged with Range(8, 15) and the drops {8}.
    BallSet onTable;
    ShotFacts facts;
    Want want;
};

// Judges each case by the rules of the game named in its own turn and compares the outcome field
// by field. Nothing carries over from one case to the next. `matchOver` is not compared here, so
// the tests that care about it ask Judge again themselves.
void CheckCases(const std::vector<RuleCase>& cases) {
    for (const RuleCase& c : cases) {
        // Puts the case's name into the message of any failure below; without it a failed line
        // would not tell which case it was.
        SCOPED_TRACE(c.name);
        const ShotOutcome o = RulesOf(c.turn.game).Judge(c.turn, c.onTable, c.facts);
        EXPECT_EQ(o.foul, c.want.foul);
        EXPECT_EQ(o.shooterStays, c.want.stays);
        EXPECT_EQ(o.rackEnd, c.want.end);
        // While the rack goes on there is no winner to speak of, so the flag is left unchecked
        // then.
        if (c.want.end != RackEnd::None) {
            EXPECT_EQ(o.shooterWinsRack, c.want.shooterWins);
        }
        EXPECT_EQ(o.groupAssigned, c.want.assigned);
        EXPECT_EQ(o.ballInHand, c.want.inHand);
        EXPECT_EQ(o.respotted, c.want.respotted);
        EXPECT_EQ(o.foulsInRow, c.want.foulsInRow);
        EXPECT_EQ(o.pushOutOffered, c.want.pushOutOffered);
        EXPECT_EQ(o.chooseAfterPushOut, c.want.choose);
    }
}

// `groupA` is A's group even when B shoots: Eight(solids, false) is a turn of B, who has the
// stripes.
TurnState Eight(BallGroup groupA, bool shooterA = true, bool breakShot = false) {
    TurnState turn;
    turn.game = GameKind::EightBall;
    turn.rules.BreakShot = breakShot;
    turn.rules.GroupA = groupA;
    turn.shooterA = shooterA;
    return turn;
}

// `foulsA` is A's count, and the shooter is left at TurnState's default. The cases need that to be
// A: Nine(1) followed by a foul expects a count of 2.
TurnState Nine(int8_t foulsA = 0, bool breakShot = false, PushOut push = PushOut::None) {
    TurnState turn;
    turn.game = GameKind::NineBall;
    turn.rules.BreakShot = breakShot;
    turn.rules.FoulsA = foulsA;
    turn.rules.Push = push;
    return turn;
}

TEST(EightBallRules, CasesOfAStroke) {
    const BallSet full = Range(1, 15);
    // A has the solids and has cleared them: the 8 is A's ball.
    const BallSet eightOn = Range(8, 15);
    const BallInHand anywhere = BallInHand::Anywhere;
    const BallInHand behind = BallInHand::BehindHeadString;
    const BallGroup open = BallGroup::Open, solids = BallGroup::Solids, stripes = BallGroup::Stripes;
    // A has 2 racks of the 3 needed, so one more rack won by A ends the match.
    TurnState raceOnTheLine = Eight(solids);
    raceOnTheLine.rules.RaceTo = 3;
    raceOnTheLine.rules.RacksA = 2;
    // A count that eight-ball has to ignore: after a further foul the case expects 0, not 6.
    TurnState staleFouls = Eight(solids);
    staleFouls.rules.FoulsA = 5;

    // Where rules overlap, the cases fix which one wins. The drops {11, 4} after a contact with
    // the 2 give the stripes, because the 11 fell first and the contact does not matter. The 8 on
    // the break is respotted and ends nothing, while after the break it ends the rack. A foul that
    // loses the rack expects no ball in hand, and a foul on the break gives it behind the head
    // string instead of anywhere.
    CheckCases({
        {"own ball first and potted", Eight(solids), full, Facts({3}, 3, false), {.stays = true}},
        {"own ball first, a cushion, nothing potted", Eight(solids), full, Facts({}, 5, true), {}},
        {"own ball first, the opponent's potted", Eight(solids), full, Facts({12}, 2, true), {}},
        {"B's group is the other one", Eight(solids, false), full, Facts({12}, 12, true), {.stays = true}},
        {"opponent's ball first",
         Eight(solids),
         full,
         Facts({3}, 10, true),
         {.foul = Foul::WrongBallFirst, .inHand = anywhere}},
        {"the 8 first while the group is on the table",
         Eight(stripes),
         full,
         Facts({}, 8, true),
         {.foul = Foul::WrongBallFirst, .inHand = anywhere}},
        {"the 8 first on an open table",
         Eight(open),
         full,
         Facts({}, 8, true),
         {.foul = Foul::WrongBallFirst, .inHand = anywhere}},
        {"no ball hit",
         Eight(solids),
         full,
         Facts({}, 0, true),
         {.foul = Foul::NoBallHit, .inHand = anywhere}},
        {"no cushion and no pot after the contact",
         Eight(solids),
         full,
         Facts({}, 4, false),
         {.foul = Foul::NoCushion, .inHand = anywhere}},
        {"cue ball potted after a good contact",
         Eight(solids),
         full,
         Facts({4, 0}, 4, true),
         {.foul = Foul::CueBallPotted, .inHand = anywhere}},
        {"group assigned by the first ball to drop",
         Eight(open),
         full,
         Facts({11, 4}, 2, true),
         {.stays = true, .assigned = stripes}},
        {"no group on a foul",
         Eight(open),
         full,
         Facts({11, 0}, 2, true),
         {.foul = Foul::CueBallPotted, .inHand = anywhere}},
        {"the break keeps the table open",
         Eight(open, true, true),
         full,
         Facts({6, 13}, 1, true),
         {.stays = true}},
        {"the 8 on the break comes back",
         Eight(open, true, true),
         full,
         Facts({8, 3}, 1, true),
         {.stays = true, .respotted = {8}}},
        {"the 8 alone on the break: it comes back and the breaker stays",
         Eight(open, true, true),
         full,
         Facts({8}, 1, true),
         {.stays = true, .respotted = {8}}},
        {"the 8 on the break with a scratch",
         Eight(open, true, true),
         full,
         Facts({8, 0}, 1, true),
         {.foul = Foul::CueBallPotted, .inHand = behind, .respotted = {8}}},
        {"a foul on the break: in hand behind the head string",
         Eight(open, true, true),
         full,
         Facts({}, 0, false),
         {.foul = Foul::NoBallHit, .inHand = behind}},
        {"eight-ball keeps no count of fouls in a row, whatever an older file said",
         staleFouls,
         full,
         Facts({}, 0, false),
         {.foul = Foul::NoBallHit, .inHand = anywhere}},
        {"the 8 early", Eight(solids), full, Facts({8}, 3, true), {.end = RackEnd::EightEarly}},
        {"the 8 early on an open table",
         Eight(open),
         full,
         Facts({2, 8}, 2, true),
         {.end = RackEnd::EightEarly}},
        {"the 8 with a scratch",
         Eight(solids),
         eightOn,
         Facts({8, 0}, 8, true),
         {.foul = Foul::CueBallPotted, .end = RackEnd::EightWithFoul}},
        {"the 8 after the opponent's ball first",
         Eight(solids),
         eightOn,
         Facts({8}, 9, true),
         {.foul = Foul::WrongBallFirst, .end = RackEnd::EightWithFoul}},
        {"the 8 after the group",
         Eight(solids),
         eightOn,
         Facts({8}, 8, false),
         {.end = RackEnd::EightPotted, .shooterWins = true}},
        {"B pots the 8 after the stripes",
         Eight(solids, false),
         Range(1, 8),
         Facts({8}, 8, true),
         {.end = RackEnd::EightPotted, .shooterWins = true}},
        {"the 8 after the group wins the race",
         raceOnTheLine,
         eightOn,
         Facts({8}, 8, true),
         {.end = RackEnd::EightPotted, .shooterWins = true}},
    });

    // Only the last rack of a race ends the match.
    EXPECT_TRUE(RulesOf(GameKind::EightBall).Judge(raceOnTheLine, eightOn, Facts({8}, 8, true)).matchOver);
    // The same winning stroke without a race on the line. This relies on a default turn needing
    // more than one rack.
    EXPECT_FALSE(RulesOf(GameKind::EightBall).Judge(Eight(solids), eightOn, Facts({8}, 8, true)).matchOver);
    // Losing on the 8 with the opponent one rack short ends it too.
    TurnState opponentOnTheLine = Eight(solids);
    // A pots the 8 early after hitting the 3, so the rack goes to B, whose score rises from 1 to
    // the 2 needed.
    opponentOnTheLine.rules.RaceTo = 2;
    opponentOnTheLine.rules.RacksB = 1;
    EXPECT_TRUE(RulesOf(GameKind::EightBall).Judge(opponentOnTheLine, full, Facts({8}, 3, true)).matchOver);
}

TEST(NineBallRules, CasesOfAStroke) {
    const BallSet full = Range(1, 9);
    // The 4 is the lowest ball left, hence the only legal first contact in the cases that use this
    // set, push-outs aside.
    const BallSet fromFour = Range(4, 9);
    const BallInHand anywhere = BallInHand::Anywhere;
    TurnState raceOnTheLine = Nine();
    raceOnTheLine.rules.RaceTo = 4;
    raceOnTheLine.rules.RacksA = 3;

    // The count of fouls goes three ways. A foul adds one, so Nine(2) becomes 3 and loses the
    // rack. A legal stroke sets it back to 0. A push-out without a scratch leaves it alone, so
    // Nine(1) stays at 1. A foul on the break gives the ball in hand anywhere, unlike in
    // eight-ball, and the push-out is offered all the same. A push-out that is only available
    // changes nothing about how the stroke is judged; it has to be declared.
    CheckCases({
        {"lowest ball first, another ball potted", Nine(), fromFour, Facts({7}, 4, false), {.stays = true}},
        {"lowest ball first, a cushion", Nine(), fromFour, Facts({}, 4, true), {}},
        {"not the lowest ball first",
         Nine(),
         fromFour,
         Facts({5}, 5, true),
         {.foul = Foul::WrongBallFirst, .inHand = anywhere, .foulsInRow = 1}},
        {"no cushion after the contact",
         Nine(),
         fromFour,
         Facts({}, 4, false),
         {.foul = Foul::NoCushion, .inHand = anywhere, .foulsInRow = 1}},
        {"no ball hit",
         Nine(),
         fromFour,
         Facts({}, 0, true),
         {.foul = Foul::NoBallHit, .inHand = anywhere, .foulsInRow = 1}},
        {"the 9 on a combination",
         Nine(),
         fromFour,
         Facts({9}, 4, true),
         {.end = RackEnd::NinePotted, .shooterWins = true}},
        {"the 9 on the break",
         Nine(0, true),
         full,
         Facts({3, 9}, 1, true),
         {.end = RackEnd::NinePotted, .shooterWins = true}},
        {"the 9 on a foul comes back",
         Nine(),
         fromFour,
         Facts({9}, 6, true),
         {.foul = Foul::WrongBallFirst, .inHand = anywhere, .respotted = {9}, .foulsInRow = 1}},
        {"the 9 with a scratch comes back",
         Nine(),
         fromFour,
         Facts({9, 0}, 4, true),
         {.foul = Foul::CueBallPotted, .inHand = anywhere, .respotted = {9}, .foulsInRow = 1}},
        {"the second foul in a row",
         Nine(1),
         fromFour,
         Facts({}, 0, false),
         {.foul = Foul::NoBallHit, .inHand = anywhere, .foulsInRow = 2}},
        {"three fouls in a row lose the rack",
         Nine(2),
         fromFour,
         Facts({}, 0, false),
         {.foul = Foul::NoBallHit, .end = RackEnd::ThreeFouls, .foulsInRow = 3}},
        {"a legal stroke clears the fouls", Nine(2), fromFour, Facts({}, 4, true), {}},
        {"a legal break offers the push-out",
         Nine(0, true),
         full,
         Facts({}, 1, true),
         {.pushOutOffered = true}},
        {"a potting break: the breaker stays, with the push-out",
         Nine(0, true),
         full,
         Facts({5}, 1, true),
         {.stays = true, .pushOutOffered = true}},
        {"a foul on the break: in hand anywhere, with the push-out",
         Nine(0, true),
         full,
         Facts({0}, 1, true),
         {.foul = Foul::CueBallPotted, .inHand = anywhere, .foulsInRow = 1, .pushOutOffered = true}},
        {"no ball hit on the break: in hand anywhere too",
         Nine(0, true),
         full,
         Facts({}, 0, false),
         {.foul = Foul::NoBallHit, .inHand = anywhere, .foulsInRow = 1, .pushOutOffered = true}},
        {"a push-out need not hit anything",
         Nine(0, false, PushOut::Declared),
         fromFour,
         Facts({}, 0, false),
         {.choose = true}},
        {"a push-out may hit any ball first",
         Nine(1, false, PushOut::Declared),
         fromFour,
         Facts({6}, 8, false),
         {.foulsInRow = 1, .choose = true}},
        {"the 9 on a push-out comes back",
         Nine(0, false, PushOut::Declared),
         fromFour,
         Facts({9}, 9, true),
         {.respotted = {9}, .choose = true}},
        {"a scratch on a push-out is a foul",
         Nine(0, false, PushOut::Declared),
         fromFour,
         Facts({0}, 5, true),
         {.foul = Foul::CueBallPotted, .inHand = anywhere, .foulsInRow = 1}},
        {"the push-out not taken is gone: contact rules again",
         Nine(0, false, PushOut::Available),
         fromFour,
         Facts({}, 6, true),
         {.foul = Foul::WrongBallFirst, .inHand = anywhere, .foulsInRow = 1}},
        {"the 9 wins the race",
         raceOnTheLine,
         fromFour,
         Facts({9}, 4, true),
         {.end = RackEnd::NinePotted, .shooterWins = true}},
    });
    EXPECT_TRUE(RulesOf(GameKind::NineBall).Judge(raceOnTheLine, fromFour, Facts({9}, 4, true)).matchOver);
}

TEST(PointsGameRules, TodaysScoringBehindTheInterface) {
    // No game is set, so the cases depend on a default TurnState selecting the points game.
    const TurnState points;
    const BallSet full = Range(1, 15);
    // In the last case only the cue ball and the 7 are left, and potting the 7 ends the rack. The
    // shooter stays but is not expected to win the rack, as `shooterWins` keeps its false.
    CheckCases({
        {"any ball first, a pot keeps the table", points, full, Facts({12}, 3, false), {.stays = true}},
        {"no ball hit is no foul", points, full, Facts({}, 0, false), {}},
        {"the cue ball is the only foul",
         points,
         full,
         Facts({5, 0}, 5, true),
         {.foul = Foul::CueBallPotted, .inHand = BallInHand::Anywhere}},
        {"the last ball clears the table",
         points,
         Balls({0, 7}),
         Facts({7}, 7, true),
         {.stays = true, .end = RackEnd::TableCleared}},
    });
}

TEST(RulesLegalFirstBalls, WhatTheShooterMayHitFirst) {
    const GameRules& eight = RulesOf(GameKind::EightBall);
    const BallSet full = Range(1, 15);
    // On the break any object ball may be hit first, the 8 included. The mask takes the cue ball
    // out of `full`, since it cannot be its own target.
    EXPECT_EQ(eight.LegalFirstBalls(Eight(BallGroup::Open, true, true), full), full & kObjectBalls);
    // Once the break is over, an open table still shuts out the 8.
    EXPECT_EQ(eight.LegalFirstBalls(Eight(BallGroup::Open), full), kSolids | kStripes);
    EXPECT_EQ(eight.LegalFirstBalls(Eight(BallGroup::Solids), full), kSolids);
    EXPECT_EQ(eight.LegalFirstBalls(Eight(BallGroup::Solids, false), full), kStripes);
    // One stripe left, the 12, keeps the 8 closed to A; the next line takes the 12 away and the 8
    // becomes the only legal ball.
    EXPECT_EQ(eight.LegalFirstBalls(Eight(BallGroup::Stripes), Balls({0, 3, 8, 12})), Balls({12}));
    EXPECT_EQ(eight.LegalFirstBalls(Eight(BallGroup::Stripes), Balls({0, 3, 8})), Balls({8}));
    const GameRules& nine = RulesOf(GameKind::NineBall);
    EXPECT_EQ(nine.LegalFirstBalls(Nine(), Balls({0, 3, 5, 9})), Balls({3}));
    EXPECT_EQ(nine.LegalFirstBalls(Nine(), Balls({0, 9})), Balls({9}));
    // With the same balls the ordinary stroke allows only the 3. A declared push-out opens the
    // others too, but not the cue ball.
    EXPECT_EQ(nine.LegalFirstBalls(Nine(0, false, PushOut::Declared), Balls({0, 3, 5, 9})), Balls({3, 5, 9}));
}

// A short match played through the outcomes: groups, fouls, push-out, racks.
TEST(RulesOfAMatch, OutcomesCarryIntoTheNextStroke) {
    // No stroke is simulated in this test: the facts are made up, and PlayRules carries their
    // outcome into `turn`. The set of balls is read from the table before each call, because the
    // stroke is judged by what lay there when it began.
    TurnState turn;
    TableState table;
    StartMatchRules(turn, table, GameKind::EightBall, 2, 77);
    EXPECT_TRUE(turn.shooterA);
    EXPECT_TRUE(turn.rules.BreakShot);
    EXPECT_EQ(turn.rules.InHand, BallInHand::BehindHeadString);

    // A breaks legally without a pot; B takes the stripes.
    PlayRules(turn, BallsOnTable(table), table, Facts({}, 1, true));
    EXPECT_FALSE(turn.shooterA);
    EXPECT_FALSE(turn.rules.BreakShot);
    EXPECT_EQ(turn.rules.InHand, BallInHand::None);
    PlayRules(turn, BallsOnTable(table), table, Facts({10}, 10, true));
    EXPECT_FALSE(turn.shooterA);
    // Only A's group is stored, so B's pot of the 10 shows up as solids for A; GroupOf works out
    // B's group from that.
    EXPECT_EQ(turn.rules.GroupA, BallGroup::Solids);
    EXPECT_EQ(GroupOf(turn.rules, false), BallGroup::Stripes);

    // B fouls: A in hand anywhere (eight-ball counts no fouls in a row).
    PlayRules(turn, BallsOnTable(table), table, Facts({}, 3, true));
    EXPECT_TRUE(turn.shooterA);
    EXPECT_EQ(turn.rules.InHand, BallInHand::Anywhere);
    EXPECT_EQ(turn.rules.FoulsB, 0);
    // The facts are the same as in B's foul just before. The 3 is a wrong ball for B's stripes but
    // a right one for A's solids, so this time the stroke is legal, the turn simply passes and the
    // ball in hand is used up.
    PlayRules(turn, BallsOnTable(table), table, Facts({}, 3, true));
    EXPECT_FALSE(turn.shooterA);
    EXPECT_EQ(turn.rules.InHand, BallInHand::None);

    // B sinks the 8 early: A wins the rack, and the next rack is B's break.
    const ShotOutcome lost = PlayRules(turn, BallsOnTable(table), table, Facts({8}, 9, true));
    // The first contact was the 9, one of B's own stripes, so the stroke itself is no foul and the
    // end is EightEarly, not EightWithFoul.
    EXPECT_EQ(lost.rackEnd, RackEnd::EightEarly);
    EXPECT_EQ(turn.rules.RacksA, 1);
    EXPECT_EQ(turn.rules.RacksB, 0);
    EXPECT_FALSE(turn.rules.MatchOver);
    // The new rack opens the table and brings the fifteen balls back, while the racks won stay as
    // they are.
    StartNextRack(turn, table);
    EXPECT_FALSE(turn.shooterA);
    EXPECT_FALSE(turn.rules.BrokeA);
    EXPECT_EQ(turn.rules.RackNo, 2);
    EXPECT_EQ(turn.rules.GroupA, BallGroup::Open);
    EXPECT_EQ(turn.rules.FoulsB, 0);
    EXPECT_EQ(BallsOnTable(table), Range(1, 15));

    // B breaks and scratches; A, in hand behind the head string, sinks the 8
    // early from the open table: 1 : 1 in a race to 2, the match goes on.
    PlayRules(turn, BallsOnTable(table), table, Facts({0}, 1, true));
    EXPECT_TRUE(turn.shooterA);
    EXPECT_EQ(turn.rules.InHand, BallInHand::BehindHeadString);
    PlayRules(turn, BallsOnTable(table), table, Facts({8}, 2, true));
    EXPECT_EQ(turn.rules.RacksB, 1);
    EXPECT_FALSE(turn.rules.MatchOver);
    StartNextRack(turn, table);
    EXPECT_TRUE(turn.shooterA);
    // A breaks and, later, sinks the 8 after clearing the solids: the race is won.
    turn.rules.BreakShot = false;
    // A's group and the cleared solids are set by hand instead of being played. BreakShot has to
    // be off as well, since on the break the 8 would be respotted and win nothing.
    turn.rules.GroupA = BallGroup::Solids;
    // A ball this far out counts as off the table. With 1 to 7 gone, the 8 is A's legal ball.
    for (int ball = 1; ball <= 7; ++ball)
        table.x[ball] = table.y[ball] = 10000;
    const ShotOutcome won = PlayRules(turn, BallsOnTable(table), table, Facts({8}, 8, true));
    EXPECT_EQ(won.rackEnd, RackEnd::EightPotted);
    // The end of the match must show both in the outcome of the stroke and in the turn that is
    // kept: A now has 2 racks in a race to 2.
    EXPECT_TRUE(won.matchOver);
    EXPECT_TRUE(turn.rules.MatchOver);
    EXPECT_EQ(turn.rules.RacksA, 2);
}

// Follows the push-out through its states in the order Available, Declared, Choosing and None. The
// first part is the same for both cases; only A's answer differs.
TEST(RulesOfAMatch, PushOutChoices) {
    struct Case {
        const char* name;
        bool shoot;
        bool wantShooterA;
    } cases[] = {
        {"A takes the table after B's push-out", true, true},
        {"A hands it back to B", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TurnState turn;
        TableState table;
        StartMatchRules(turn, table, GameKind::NineBall, 5, 3);
        // A breaks without a pot; B may push out, and does.
        PlayRules(turn, BallsOnTable(table), table, Facts({}, 1, true));
        EXPECT_FALSE(turn.shooterA);
        EXPECT_EQ(turn.rules.Push, PushOut::Available);
        // The shooter declares by changing this state before the stroke, because the stroke is
        // judged by the state it finds.
        turn.rules.Push = PushOut::Declared;
        PlayRules(turn, BallsOnTable(table), table, Facts({}, 0, false));
        EXPECT_TRUE(turn.shooterA); // A now decides
        EXPECT_EQ(turn.rules.Push, PushOut::Choosing);
        // B hit nothing, which would be a foul in an ordinary stroke, but a declared push-out adds
        // none to the count.
        EXPECT_EQ(turn.rules.FoulsB, 0);
        ChooseAfterPushOut(turn, c.shoot);
        EXPECT_EQ(turn.rules.Push, PushOut::None);
        EXPECT_EQ(turn.shooterA, c.wantShooterA);
        // The next stroke has the contact rules again.
        EXPECT_EQ(RulesOf(GameKind::NineBall).LegalFirstBalls(turn, BallsOnTable(table)), BallBit(1));
    }
}

// Where each ball of a rack lies, by place: the classic rack's own places.
std::vector<std::pair<double, double>> PlacesOf(const TableState& table, BallSet balls) {
    std::vector<std::pair<double, double>> places;
    for (int ball = 0; ball < kBallCount; ++ball)
        if (HasBall(balls, ball))
            places.emplace_back(table.x[ball], table.y[ball]);
    // Sorting drops the link between place and ball number, so two racks with the same places
    // filled by different balls compare equal.
    std::sort(places.begin(), places.end());
    return places;
}

TEST(RackLayouts, TriangleForEightBall) {
    const TableState classic = RackedTable();
    const GameRules& eight = RulesOf(GameKind::EightBall);
    // Collects the distinct racks that the seeds give, so that the test can tell at the end
    // whether the balls were shuffled.
    std::set<std::vector<std::pair<double, double>>> layouts;
    for (uint32_t seed : {1u, 2u, 3u, 99u, 123456u}) {
        SCOPED_TRACE(seed);
        const TableState table = eight.Rack(seed, 1);
        EXPECT_EQ(table, eight.Rack(seed, 1)); // the seed decides
        // The fifteen balls fill the classic triangle; the cue ball starts where it does.
        EXPECT_EQ(PlacesOf(table, kObjectBalls), PlacesOf(classic, kObjectBalls));
        // The cue ball is not part of kObjectBalls, so the comparison of places above does not
        // cover it.
        EXPECT_EQ(table.x[0], classic.x[0]);
        EXPECT_EQ(table.y[0], classic.y[0]);
        // 8 in the middle of the triangle (the classic ball 5's place).
        EXPECT_EQ(table.x[8], classic.x[5]);
        EXPECT_EQ(table.y[8], classic.y[5]);
        // A solid and a stripe in the two back corners (classic 11 and 15).
        int back[2] = {0, 0};
        // Looks up which ball lies in each corner by comparing coordinates exactly. A corner where
        // no ball is found keeps its 0.
        for (int ball = 1; ball < kBallCount; ++ball) {
            if (table.x[ball] == classic.x[11] && table.y[ball] == classic.y[11])
                back[0] = ball;
            if (table.x[ball] == classic.x[15] && table.y[ball] == classic.y[15])
                back[1] = ball;
        }
        // These two checks are needed next to the third: a solid in one corner and a ball of no
        // group in the other would also count as different groups.
        EXPECT_NE(GroupOfBall(back[0]), BallGroup::Open);
        EXPECT_NE(GroupOfBall(back[1]), BallGroup::Open);
        EXPECT_NE(GroupOfBall(back[0]), GroupOfBall(back[1]));
        EXPECT_TRUE(std::all_of(table.atRest.begin(), table.atRest.end(), [](bool r) { return r; }));
        std::vector<std::pair<double, double>> layout;
        // The places go in by ball number and are not sorted, so two balls that swap places make a
        // different layout, which PlacesOf would not show.
        for (int ball = 1; ball < kBallCount; ++ball)
            layout.emplace_back(table.x[ball], table.y[ball]);
        layouts.insert(layout);
    }
    // Five seeds must give at least four different racks, which leaves room for one chance repeat.
    EXPECT_GT(layouts.size(), 3u); // shuffled, not one fixed order
    // The number of the rack counts as well as the seed, so the racks of one match need not look
    // alike.
    EXPECT_NE(eight.Rack(5, 1), eight.Rack(5, 2));
}

TEST(RackLayouts, DiamondForNineBall) {
    const TableState classic = RackedTable();
    const GameRules& nine = RulesOf(GameKind::NineBall);
    std::set<std::vector<double>> orders;
    for (uint32_t seed : {1u, 2u, 3u, 99u, 123456u}) {
        SCOPED_TRACE(seed);
        const TableState table = nine.Rack(seed, 1);
        EXPECT_EQ(BallsOnTable(table), Range(1, 9));
        // 1 at the front (the classic apex), 9 in the middle (classic ball 5's place).
        EXPECT_EQ(table.x[1], classic.x[1]);
        EXPECT_EQ(table.y[1], classic.y[1]);
        EXPECT_EQ(table.x[9], classic.x[5]);
        EXPECT_EQ(table.y[9], classic.y[5]);
        // Rows of 1, 2, 3, 2, 1 along x, no two balls on one place.
        std::vector<double> xs;
        for (int ball = 1; ball <= 9; ++ball)
            xs.push_back(table.x[ball]);
        std::sort(xs.begin(), xs.end());
        // The rows of the classic triangle begin with the balls 1, 2, 4, 7 and 11, so these give
        // the x of each row. The list is written in ascending order to match the sorted `xs`,
        // which works because x grows from the apex to the back.
        EXPECT_EQ(xs,
                  (std::vector<double>{classic.x[1], classic.x[2], classic.x[2], classic.x[4], classic.x[4],
                                       classic.x[4], classic.x[7], classic.x[7], classic.x[11]}));
        const std::vector<std::pair<double, double>> places = PlacesOf(table, Range(1, 9));
        // A set keeps equal places only once, so its size falls below nine as soon as two balls
        // share a place.
        EXPECT_EQ(std::set(places.begin(), places.end()).size(), places.size());
        std::vector<double> order;
        // The 1 and the 9 have fixed places and would add nothing. For the others, x and y are
        // packed into one number: y 200 and x 600 give 200600, so a move along either axis changes
        // it.
        for (int ball = 2; ball <= 8; ++ball)
            order.push_back(table.y[ball] * 1000 + table.x[ball]);
        orders.insert(order);
    }
    EXPECT_GT(orders.size(), 3u);
}

TEST(Respotting, FootSpotOrTheNearestFreePlaceBehindIt) {
    // The 9 dropped on a table with the 5 and the cue ball left: the spot is free.
    TableState table = RulesOf(GameKind::NineBall).Rack(1, 1);
    // Starts at 1 so that the cue ball stays where the rack put it.
    for (int ball = 1; ball < kBallCount; ++ball)
        if (ball != 5)
            table.x[ball] = table.y[ball] = 10000;
    // Only x changes; y is still the one from the rack. The ball has to leave the foot spot clear,
    // or the 9 would not be expected exactly there.
    table.x[5] = 600;
    Respot(table, 9);
    EXPECT_EQ(table.x[9], kFootSpotX);
    EXPECT_EQ(table.y[9], kFootSpotY);
    // With a ball on the spot the 8 goes straight behind it, touching-free.
    TableState crowded = RulesOf(GameKind::EightBall).Rack(1, 1);
    // Only the 8 is taken out, so the rest of the triangle stays and crowds the places around the
    // spot.
    crowded.x[8] = crowded.y[8] = 10000;
    Respot(crowded, 8);
    EXPECT_EQ(crowded.y[8], kFootSpotY);
    // Behind the spot means a larger x on the same y.
    EXPECT_GT(crowded.x[8], kFootSpotX);
    for (int ball = 0; ball < kBallCount; ++ball) {
        if (ball == 8 || !BallIsOnTable(crowded, ball))
            continue;
        const double dx = crowded.x[ball] - crowded.x[8], dy = crowded.y[ball] - crowded.y[8];
        // Centres must be at least 26 apart. Comparing squares saves the root: dx 24 and dy 10
        // give 576 + 100 = 676, which is 26 squared and just passes.
        EXPECT_GE(dx * dx + dy * dy, 26.0 * 26.0) << ball;
    }
}

// The facts of real strokes on the table, against SimulateShot and the events.
TEST(ShotFactsOfAStroke, FirstContactAndCushion) {
    TableState lone = RackedTable();
    for (int ball = 2; ball < kBallCount; ++ball)
        lone.x[ball] = lone.y[ball] = 10000;
    // The cue ball and the 1 lie on one line along x, 100 apart, so a stroke at angle 0 meets the
    // 1 head-on and one at angle 180 runs away from it.
    lone.x[0] = 200;
    lone.y[0] = kFootSpotY;
    lone.x[1] = 300;
    lone.y[1] = kFootSpotY;
    TableState againstCushion = lone;
    againstCushion.x[5] = 500;
    againstCushion.y[5] = 36; // touching the top cushion
    // `wantCushion` asks for a cushion after the contact. The stroke at 180 reaches a cushion
    // without hitting a ball and so expects false, and a ball that already touches the cushion
    // does not count as driven to it.
    struct Case {
        const char* name;
        TableState table;
        double angle, speed;
        int wantFirst;
        bool wantCushion;
    } cases[] = {
        {"a soft stroke: the ball stops short of the cushion", lone, 0, 2, 1, false},
        {"a firm one sends it to the cushion", lone, 0, 10, 1, true},
        {"away from the ball, into the cushion", lone, 180, 3, 0, false},
        {"the break", RackedTable(), 0, 15, 1, true},
        {"a ball lying still against a cushion is not driven into it", againstCushion, 0, 2, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The simulation moves the balls of the table it is given, so each of the three runs below
        // starts from its own copy of the case.
        TableState played = c.table;
        ShotFacts facts;
        const ShotResult result = SimulateShotForRules(played, c.angle, c.speed, facts);
        EXPECT_EQ(facts.firstContact, c.wantFirst);
        EXPECT_EQ(facts.cushionAfterContact, c.wantCushion);

        TableState plain = c.table;
        ShotEvents events;
        const ShotResult plainResult = SimulateShot(plain, c.angle, c.speed, &events);
        // Gathering the facts must not change the stroke: balls, drops and number of steps have to
        // equal those of a plain run, and the events of that run must lead to the same facts.
        EXPECT_EQ(played, plain);
        EXPECT_EQ(result.drops, plainResult.drops);
        EXPECT_EQ(result.steps, plainResult.steps);
        EXPECT_EQ(FactsOfShot(plainResult, events), facts);

        // The shot as the drawn game and the computer play it says the same.
        TableState drawn = c.table;
        const ShotResult drawnResult = SimulateShotOn(TableKind::Classic, drawn, c.angle, c.speed, CueTip{});
        // A stroke that hits nothing can come back here with a negative number, while the facts
        // use 0 for it; max brings the two together.
        EXPECT_EQ(std::max(drawnResult.firstContact, 0), facts.firstContact);
        EXPECT_EQ(drawnResult.cushionAfterContact, facts.cushionAfterContact);
    }
}

// During a drawn shot of eight-ball or nine-ball a dropped ball scores
// nothing; the points game scores as it always has.
TEST(RulesOnTheMatch, DropsDuringTheShot) {
    for (GameKind kind : {GameKind::Points, GameKind::EightBall, GameKind::NineBall}) {
        SCOPED_TRACE(static_cast<int>(kind));
        // `game` is shared by the whole program, so each round starts from a fresh state and does
        // not see the scores of the game before it.
        game = GameState{};
        game.Game = kind;
        game.Shooter = "A";
        game.RoundNo = 1;
        game.ScoreA = 3;
        const bool points = kind == GameKind::Points;
        ScorePot(5);
        // In the points game a potted ball is worth one point whatever its number: the 5 takes A
        // from 3 to 4. The round's score follows, with round 1 at index 0.
        EXPECT_EQ(game.ScoreA, points ? 4 : 3);
        EXPECT_EQ(game.PottedCount, points ? 1 : 0);
        EXPECT_EQ(game.RoundScoresA[0], points ? 4 : 0);
        // Set in the three games alike, even where the pot scores nothing.
        EXPECT_TRUE(game.PottedThisShot);
        EXPECT_FALSE(game.CueInHand);
        ScorePot(0);
        // One number serves all three games: the points game loses a point, from 4 back to 3, and
        // the other two never left 3.
        EXPECT_EQ(game.ScoreA, 3);
        EXPECT_TRUE(game.CueInHand);
    }
    // Leaves the shared state clean for whatever test runs next.
    game = GameState{};
}

TEST(RulesOnTheMatch, GameStateFollowsTheTurn) {
    GameState state;
    StartMatchRules(state, GameKind::NineBall, 20, 8);
    EXPECT_EQ(state.Game, GameKind::NineBall);
    // The race of 20 asked for above is longer than allowed and is cut to the limit.
    EXPECT_EQ(state.Rules.RaceTo, kMaxRaceTo);
    EXPECT_EQ(state.Shooter, "A");
    EXPECT_FALSE(state.CueInHand);
    EXPECT_EQ(BallsOnTable(TableFromGame(state)), Range(1, 9));

    // A scratches on the break: B has the cue ball in hand anywhere.
    const BallSet before = BallsOnTable(TableFromGame(state));
    // Does by hand what a simulated scratch would do. The set `before` has to be read first, since
    // it must still hold the cue ball when the stroke is judged.
    state.BallX[0] = state.BallY[0] = -10000;
    const ShotOutcome o = PlayRules(state, before, Facts({0}, 1, true));
    EXPECT_EQ(o.foul, Foul::CueBallPotted);
    EXPECT_EQ(state.Shooter, "B");
    // The state's own flag and the rules' kind of ball in hand have to agree after the stroke.
    EXPECT_TRUE(state.CueInHand);
    EXPECT_EQ(state.Rules.InHand, BallInHand::Anywhere);
    EXPECT_EQ(state.Rules.Push, PushOut::Available);
}

} // namespace
} // namespace pool
