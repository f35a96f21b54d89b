/*
 * Checks the numbers by which two builds, or two machines in one match, find out whether they
 * agree. The build fingerprints are pinned to constants, so a change in play shows up as a failing
 * test. The other tests change one ruling or one stored value at a time and collect the results in
 * a set, where a change that goes unnoticed, or two that look alike, leaves the set too small. The
 * match tests take their record from the global game after racking a fresh match.
 */
#include <bit>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <set>
#include <utility>
#include <vector>

#include "network/Fingerprint.h"
#include "progress/ProgressFile.h"
#include "tests/support/FreshMatch.h"
#include "tests/support/RecordingScreen.h"

namespace pool::net {
namespace {

// Update this only together with a wanted change to the tables or the rules; builds with different
// values do not meet.
constexpr uint64_t kGameFingerprint = 0xEFCBD88694ABC60CULL;

TEST(FingerprintTest, ThePhysicsFingerprintIsPinnedLikeTheGoldenBreak) {
    // Changes only when a shot's numbers change, and then two builds must not play together.
    EXPECT_EQ(PhysicsFingerprint(), 0xA3B62A9635745409ULL);
}

TEST(FingerprintTest, TheGameFingerprintCoversBothTablesAndTheRules) {
    // Pinned like the physics: two builds that differ here must not meet.
    EXPECT_EQ(GameFingerprint(), kGameFingerprint);
    // If the two were equal, the game's fingerprint would add nothing to the physics.
    EXPECT_NE(GameFingerprint(), PhysicsFingerprint());
}

// Builds that rule differently must never play each other: each ruling
// changed alone moves the fingerprint of the rules, and no two alike.
TEST(FingerprintTest, EveryRulingChangedAloneMovesTheRulesFingerprint) {
    // The unchanged rulings. The lambdas below hold this by reference, so it must outlive every
    // probe made from it.
    const RulesProbe game = GameRulesProbe();
    using Change = std::function<void(RulesProbe&)>;
    // Wraps the real judge and then alters its outcome. The inner call goes to game.judge, not
    // rules.judge, which would call itself without end. The change is captured by value because
    // the parameter is gone once judgeThen returns.
    const auto judgeThen = [&game](std::function<void(const TurnState&, ShotOutcome&)> change) {
        return [&game, change](RulesProbe& rules) {
            rules.judge = [&game, change](const TurnState& turn, BallSet onTable, const ShotFacts& facts) {
                ShotOutcome o = game.judge(turn, onTable, facts);
                change(turn, o);
                return o;
            };
        };
    };
    // The name is printed when its change fails to move the fingerprint. A change shows only if
    // the fingerprint tries a position where it matters, so a new ruling may need a new position
    // there as well.
    const std::vector<std::pair<const char*, Change>> changes = {
        {"a legal 8 loses", judgeThen([](const TurnState&, ShotOutcome& o) {
             if (o.rackEnd == RackEnd::EightPotted)
                 o.shooterWinsRack = false;
         })},
        {"a legal 9 loses", judgeThen([](const TurnState&, ShotOutcome& o) {
             if (o.rackEnd == RackEnd::NinePotted)
                 o.shooterWinsRack = false;
         })},
        {"the 9 stays down after a push-out", judgeThen([](const TurnState&, ShotOutcome& o) {
             // Only a push-out without a foul is touched; after a foul the respotted balls stay as
             // judged.
             if (o.pushOut && o.foul == Foul::None)
                 o.respotted.clear();
         })},
        {"the 8 alone on the break passes the turn", judgeThen([](const TurnState& turn, ShotOutcome& o) {
             // No legal pots on the break is the mark of this case here, and the shooter loses the
             // turn he would have kept.
             if (turn.game == GameKind::EightBall && o.breakShot && o.legalPots == 0)
                 o.shooterStays = false;
         })},
        {"a foul on nine-ball's break puts the cue ball behind the head string",
         judgeThen([](const TurnState& turn, ShotOutcome& o) {
             if (turn.game == GameKind::NineBall && o.breakShot && o.foul != Foul::None)
                 o.ballInHand = BallInHand::BehindHeadString;
         })},
        {"eight-ball counts fouls in a row", judgeThen([](const TurnState& turn, ShotOutcome& o) {
             if (turn.game == GameKind::EightBall && o.foul != Foul::None)
                 o.foulsInRow = 1;
         })},
        {"a legal stroke leaves nine-ball's fouls in a row",
         judgeThen([](const TurnState& turn, ShotOutcome& o) {
             // Puts back the shooter's count from before the stroke. With two fouls stored, a
             // legal stroke would leave two.
             if (turn.game == GameKind::NineBall && o.foul == Foul::None)
                 o.foulsInRow = turn.shooterA ? turn.rules.FoulsA : turn.rules.FoulsB;
         })},
        {"player two gets player one's group",
         [&game](RulesProbe& rules) {
             // Player two's group read as player one's: the other group stored.
             const auto asA = [](TurnState turn) {
                 // GroupA stores player one's group, and player two has the other. With solids
                 // stored and player two shooting, stripes are put in, so the real rules take
                 // player two for solids, the same as player one. An open table has nothing to
                 // swap.
                 if (!turn.shooterA && turn.rules.GroupA != BallGroup::Open)
                     turn.rules.GroupA =
                         turn.rules.GroupA == BallGroup::Solids ? BallGroup::Stripes : BallGroup::Solids;
                 return turn;
             };
             // Both the first ball to hit and the judging must see the swapped group, or the probe
             // would contradict itself.
             rules.legalFirst = [&game, asA](const TurnState& turn, BallSet onTable) {
                 return game.legalFirst(asA(turn), onTable);
             };
             rules.judge = [&game, asA](const TurnState& turn, BallSet onTable, const ShotFacts& facts) {
                 return game.judge(asA(turn), onTable, facts);
             };
         }},
        {"player one breaks every rack",
         [&game](RulesProbe& rules) {
             // The real step runs first, since it sets the breaker itself and would overwrite
             // ours.
             rules.nextRack = [&game](TurnState& turn, TableState& table) {
                 game.nextRack(turn, table);
                 turn.rules.BrokeA = turn.shooterA = true;
             };
         }},
        {"the choice after a push-out goes the other way",
         [&game](RulesProbe& rules) {
             rules.chooseAfterPushOut = [&game](TurnState& turn, bool shoot) {
                 game.chooseAfterPushOut(turn, !shoot);
             };
         }},
        {"ball in hand may go into a pocket's mouth",
         [&game](RulesProbe& rules) {
             rules.placement = [&game](GameKind kind, BallInHand inHand, const TableState& table, float x,
                                       float y) {
                 // Only the pocket answer is turned into a yes; the other refusals keep their
                 // meaning.
                 const PlacementCheck check = game.placement(kind, inHand, table, x, y);
                 return check == PlacementCheck::InPocket ? PlacementCheck::Allowed : check;
             };
         }},
    };
    // Starting with the unchanged rules means that a change without effect collides at once.
    std::set<uint64_t> fingerprints = {RulesFingerprint(game)};
    for (const auto& [name, change] : changes) {
        // A new copy each time, so changes do not pile up.
        RulesProbe changed = game;
        change(changed);
        // The second member is false when the value was already there, whether from the unchanged
        // rules or from an earlier change.
        EXPECT_TRUE(fingerprints.insert(RulesFingerprint(changed)).second) << name;
    }
}

TEST(FingerprintTest, TheMatchsTableGameAndRackMoveItsHash) {
    test::RecordingScreen screen;
    test::RackFreshMatch("甲", "乙");
    const ProgressRecord record = TakeProgress(game);
    const MatchRulesRecord base;
    // One copy for each field changed below. A copy left untouched would equal the base and make
    // the set too small, so the count must grow with the list.
    std::vector<MatchRulesRecord> changed(15, base);
    changed[0].table = TableKind::Real;
    changed[1].game = GameKind::NineBall;
    changed[2].rules.RaceTo = 6;
    changed[3].rules.RacksA = 1;
    changed[4].rules.RacksB = 1;
    changed[5].rules.RackNo = 2;
    changed[6].rules.Seed = 1;
    changed[7].rules.BreakShot = false;
    // False is a change only because a new record starts with this and the next field true.
    changed[8].rules.BrokeA = false;
    changed[9].rules.GroupA = BallGroup::Solids;
    changed[10].rules.FoulsA = 1;
    changed[11].rules.FoulsB = 1;
    changed[12].rules.InHand = BallInHand::Anywhere;
    changed[13].rules.Push = PushOut::Available;
    changed[14].rules.MatchOver = true;
    std::set<uint64_t> hashes = {MatchHash(record, base)};
    for (const MatchRulesRecord& r : changed)
        hashes.insert(MatchHash(record, r));
    // Fifteen changes and the base must give sixteen different hashes.
    EXPECT_EQ(hashes.size(), changed.size() + 1);
}

TEST(FingerprintTest, EveryStoredValueOfTheMatchMovesItsHash) {
    test::RecordingScreen screen;
    test::RackFreshMatch("甲", "乙");
    const ProgressRecord base = TakeProgress(game);
    std::vector<ProgressRecord> changed(20, base);
    changed[0].PlayerAName = "丙";
    // The trailing space counts: names are hashed as they stand, not trimmed.
    changed[1].PlayerBName = "乙 ";
    changed[2].BallSpriteY[15] = 0;
    changed[3].BallSpriteX[3] += 26;
    changed[4].BallX[7] = std::nextafter(base.BallX[7], 1000.0); // one bit
    // Only the sign differs, so a hash of the magnitude would miss it.
    changed[5].BallY[0] = -base.BallY[0];
    // Minus zero equals zero under ==, so the hash has to read the bits, not compare values.
    changed[6].BallVX[1] = -0.0; // the sign of a zero is a bit too
    // Too small for a float, where it would turn into zero; the hash must take the full double.
    changed[7].BallVY[2] = 1e-300;
    changed[8].BallSpeed[15] = 0.02;
    changed[9].RoundScoresA[4] = 1;
    changed[10].RoundScoresB[0] = 1;
    changed[11].ScoreA = 1;
    changed[12].ScoreB = 1;
    changed[13].RoundNo = 2;
    changed[14].Shooter = "B";
    changed[15].CueInHand = true;
    changed[16].PottedThisShot = true;
    changed[17].PottedCount = 1;
    // The names' boundary: "甲" + "乙丙" is not "甲乙" + "丙".
    changed[18].PlayerAName = "甲乙";
    changed[18].PlayerBName = "丙";
    changed[19].PlayerBName = "乙丙";
    std::set<uint64_t> hashes = {MatchHash(base)};
    for (const ProgressRecord& r : changed)
        hashes.insert(MatchHash(r));
    EXPECT_EQ(hashes.size(), changed.size() + 1);
    // Taking the same match twice gives the same hash, so the differences above come from the
    // changes alone.
    EXPECT_EQ(MatchHash(base), MatchHash(TakeProgress(game)));
}

} // namespace
} // namespace pool::net
