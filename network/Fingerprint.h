#pragma once
// Numbers that two copies of the game compare: the fingerprint of their
// physics, exchanged when they meet, and the hash of a match, exchanged after
// every shot.

#include <cstdint>
#include <functional>

#include "progress/MatchFile.h"
#include "progress/ProgressFile.h"
#include "rules/GameRules.h"
#include "rules/Placement.h"

namespace pool::net {

// A hash of where the golden break (full strength at 0.8 degrees from the
// rack) leaves every ball, the steps it takes and the balls it drops. Two
// builds whose shots would not end bit for bit alike differ here.
uint64_t PhysicsFingerprint();

// What two copies compare when they meet: the classic table's fingerprint
// above, the real table's answer to a break with spin, and RulesFingerprint
// of the game's own rules. Two builds that would play a stroke or judge one
// differently on either table or in any game differ here.
uint64_t GameFingerprint();

// The rules as the fingerprint asks them. The game's own by default; a test
// puts in rules with one ruling changed to see the fingerprint move.
struct RulesProbe {
    std::function<BallSet(const TurnState&, BallSet onTable)> legalFirst;
    std::function<ShotOutcome(const TurnState&, BallSet onTable, const ShotFacts&)> judge;
    std::function<void(TurnState&, TableState&, const ShotOutcome&)> apply;
    std::function<void(TurnState&, bool shoot)> chooseAfterPushOut;
    std::function<void(TurnState&, TableState&)> nextRack;
    std::function<void(TurnState&, TableState&, GameKind, int raceTo, uint32_t seed)> startMatch;
    std::function<PlacementCheck(GameKind, BallInHand, const TableState&, float x, float y)> placement;
};
RulesProbe GameRulesProbe();

// A hash of the rules' answers in every game: the racks, a new match, and
// for turns that cover every ruling (groups open and taken, the break, fouls
// in a row at 0, 1 and 2, each step of the push-out, a race one rack from its
// end, either player at the table) the balls that may be met first, the
// judgement of strokes with every kind of first contact and drops, the turn
// after it, the choice after a push-out and the next rack's break; and where
// the cue ball may be placed by hand.
uint64_t RulesFingerprint(const RulesProbe& rules);

// A hash of every value of the stored part of a match, the exact bits of the
// decimals included; with the match's table, game and rack when given.
uint64_t MatchHash(const ProgressRecord& record);
uint64_t MatchHash(const ProgressRecord& record, const MatchRulesRecord& rules);

} // namespace pool::net
