#pragma once
// The three games behind one interface: which balls the cue ball may meet
// first, what makes a stroke a foul, who plays next, when a rack is over and
// how a rack is laid out. The points game is the table's own game: a pot is a
// point and the only foul is a dropped cue ball. Eight-ball and nine-ball
// follow the usual rules, simplified: no called pockets, no warnings.
//
// Everything here works on values it is given (a table, the match's turn
// state), so the computer's search, self-play, replay and the drawn game all
// judge a stroke alike. The functions at the end apply the rules to the
// program-wide match.

#include <cstdint>
#include <memory>
#include <vector>

#include "table/GameKind.h"
#include "table/GameState.h"
#include "table/Physics.h"
#include "table/TableDescription.h"

namespace pool {

// The head string and the foot spot of the table eight-ball and nine-ball
// are played on (both tables share the cloth today): a cue ball whose
// centre's x is at most kHeadStringX lies behind the head string; the foot
// spot, where the front ball of a rack lies and a ball brought back to the
// table goes, is a ball's top-left corner, as positions are kept.
inline constexpr double kHeadStringX = kClassicTable.HeadStringX();
inline constexpr double kFootSpotX = kClassicTable.footSpotX;
inline constexpr double kFootSpotY = kClassicTable.footSpotY;

// Balls as a set: bit i is ball i.
using BallSet = uint16_t;
inline constexpr BallSet BallBit(int ball) {
    return static_cast<BallSet>(1u << ball);
}
inline constexpr bool HasBall(BallSet set, int ball) {
    return (set >> ball) & 1u;
}
inline constexpr BallSet kSolids = 0x00FE;  // 1 .. 7
inline constexpr BallSet kStripes = 0xFE00; // 9 .. 15
inline constexpr BallSet kObjectBalls = 0xFFFE;

// The balls lying on the table (a dropped ball is parked far off it).
BallSet BallsOnTable(const TableState& table);
bool BallIsOnTable(const TableState& table, int ball);

// What the rules need to know of a stroke.
struct ShotFacts {
    std::vector<int> drops;           // in the order they dropped, the cue ball among them
    int firstContact = 0;             // the first ball the cue ball touched; 0 when none
    bool cushionAfterContact = false; // some ball reached a cushion after that contact
    bool operator==(const ShotFacts&) const = default;
};

// Plays a stroke on `table` like SimulateShot and collects the facts the
// rules need on the way; the table ends bit for bit where SimulateShot leaves it.
ShotResult SimulateShotForRules(TableState& table, double angleDegrees, double speed, ShotFacts& facts);
// The facts of a played stroke from its drops and its events (all of them).
ShotFacts FactsOfShot(const ShotResult& result, const ShotEvents& events);

enum class Foul : uint8_t {
    None = 0,
    CueBallPotted,  // the cue ball dropped
    NoBallHit,      // the cue ball met no ball
    WrongBallFirst, // the first ball it met was not one the shooter may hit first
    NoCushion,      // after the contact no ball reached a cushion and none dropped
};

enum class RackEnd : uint8_t {
    None = 0,
    TableCleared,  // points game: the last object ball dropped
    EightPotted,   // the 8 after the group, on a legal stroke: the shooter wins
    EightEarly,    // the 8 before the group was cleared: the shooter loses
    EightWithFoul, // the 8 on a foul: the shooter loses
    NinePotted,    // the 9 on a legal stroke: the shooter wins
    ThreeFouls,    // the shooter's third foul in a row: the shooter loses
};

// What a stroke meant, for the score panel, the messages and the computer.
struct ShotOutcome {
    Foul foul = Foul::None;
    bool breakShot = false;
    bool pushOut = false;                      // the stroke was a push-out
    bool shooterStays = false;                 // the shooter plays the next stroke
    BallGroup groupAssigned = BallGroup::Open; // the group the shooter took with this stroke
    BallSet legalPots = 0;                     // object balls that dropped and count for the shooter
    std::vector<int> respotted;                // balls brought back to the foot spot
    BallInHand ballInHand = BallInHand::None;  // for the player at the table next
    bool pushOutOffered = false;               // the next player may push out
    bool chooseAfterPushOut = false;           // the next player shoots or hands the table back
    int foulsInRow = 0;                        // nine-ball: the shooter's fouls in a row after this stroke
    RackEnd rackEnd = RackEnd::None;
    bool shooterWinsRack = false; // when the rack ended
    bool matchOver = false;       // the rack won the race
    bool operator==(const ShotOutcome&) const = default;
};

// A match's turn between strokes, as the rules see it.
struct TurnState {
    GameKind game = GameKind::Points;
    RackRules rules{};
    bool shooterA = true;
    bool operator==(const TurnState&) const = default;
};

class GameRules {
  public:
    virtual ~GameRules() = default;
    virtual GameKind Kind() const = 0;
    // The balls the player at the table may meet first with the next stroke;
    // `onTable` is the table before it.
    virtual BallSet LegalFirstBalls(const TurnState& turn, BallSet onTable) const = 0;
    // What the stroke meant. `onTable` is the table before it.
    virtual ShotOutcome Judge(const TurnState& turn, BallSet onTable, const ShotFacts& facts) const = 0;
    // A fresh rack, the cue ball where the breaker starts.
    virtual TableState Rack(uint32_t seed, int rackNo) const = 0;
};

const GameRules& RulesOf(GameKind game);

// The stroke's consequences on the turn and the table: respotted balls, the
// shooter, fouls in a row, groups, ball in hand, the push-out, the racks won.
// A finished rack stays on the table until StartNextRack.
void ApplyOutcome(TurnState& turn, TableState& table, const ShotOutcome& outcome);
// Judges and applies in one go; `onTable` is read from `before`.
ShotOutcome PlayRules(TurnState& turn, BallSet onTableBefore, TableState& after, const ShotFacts& facts);

// After a push-out, the player at the table shoots (true) or hands the table
// back to the player who pushed out (false).
void ChooseAfterPushOut(TurnState& turn, bool shoot);

// The next rack of the match: the other player breaks, the table is racked
// afresh and the rack's state cleared; the racks won stay.
void StartNextRack(TurnState& turn, TableState& table);
// A new match of `game`, first to `raceTo` racks, player A breaking.
void StartMatchRules(TurnState& turn, TableState& table, GameKind game, int raceTo, uint32_t seed);

// Puts a dropped ball back on the foot spot, or the nearest free place behind
// it (towards the foot cushion; in front of it when that side is full).
void Respot(TableState& table, int ball);

// The group of a ball in eight-ball, and a player's group.
BallGroup GroupOfBall(int ball);
BallGroup GroupOf(const RackRules& rules, bool playerA);

// The lowest ball on the table (nine-ball's ball on), 0 when none is left.
int LowestBall(BallSet onTable);

// On the program-wide match, the same steps. The turn is read from and
// written back to the match (Shooter, Rules, CueInHand, the balls).
TurnState TurnOf(const GameState& state);
void SetTurn(GameState& state, const TurnState& turn);
ShotOutcome PlayRules(GameState& state, BallSet onTableBefore, const ShotFacts& facts);
void ChooseAfterPushOut(GameState& state, bool shoot);
void StartNextRack(GameState& state);
void StartMatchRules(GameState& state, GameKind game, int raceTo, uint32_t seed);

} // namespace pool
