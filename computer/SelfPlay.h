#pragma once
// The computer at the table without a window, rack after rack: against
// itself at one level, or one level against another under the game's rules.
// It measures how well a level plays and how long it thinks.

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "computer/Search.h"
#include "rules/GameRules.h"

namespace pool::computer {

struct SelfPlayFigures {
    int racks = 0;
    int shots = 0;        // after the breaks
    int pottingShots = 0; // shots that potted an object ball
    int cueFouls = 0;     // shots that dropped the cue ball
    int fouls = 0;        // every foul by the game's rules (the cue ball's among them)
    int safeties = 0;     // shots chosen to leave the opponent nothing
    int runouts = 0;      // racks the player at the table after the break cleared in one visit
    // Every decision, the breaks and ball in hand included, timed by the
    // processor time of the thread that decides.
    int decisions = 0;
    double meanDecisionMs = 0;
    double maxDecisionMs = 0;
    int ballInHandDecisions = 0;
    double maxBallInHandMs = 0;
    double maxBreakMs = 0;
};

// A table between two strokes, as a rack of self-play reaches it.
struct SelfPlayState {
    TurnState turn; // the game and its turn (the points game: the shooter only)
    TableState table;
    bool cueInHand = false;      // the next stroke starts with the cue ball placed by hand
    std::array<int, 2> points{}; // the points game: player A's and player B's points in the rack
};

struct SelfPlayOptions {
    // Every shot after the break starts with the cue ball in hand, as after
    // a foul (a player who pots stays at the table and places it again): to
    // time the decisions that place it, at every level.
    bool fouls = false;
    // The table's physics and the game its rules come from.
    TableKind table = TableKind::Classic;
    GameKind game = GameKind::Points;
    // Eight-ball and nine-ball: the racks go on in matches of this race, the
    // breaks alternating within a match as at the table (1: every rack is a
    // match of its own).
    int raceTo = 1;
    // The most strokes a rack takes before it is left undecided.
    int shotCap = 300;
    // Told every state between strokes: before each stroke (and before a
    // push-out is answered) and where a rack is left undecided.
    std::function<void(const SelfPlayState&)> onState;
};

// Plays `racks` racks at one level from `seed`, the level breaking each one
// itself. `decide` stands in for the search in tests; by default the level's
// own Decide runs.
using Decider = std::function<Decision(const SearchInput&, uint64_t seed)>;
SelfPlayFigures PlayRacks(Level level, int racks, uint64_t seed, const Decider& decide = {},
                          SelfPlayOptions options = {});

// One level against another: the breaks alternate, the first rack's to
// `level`. In the points game a potted object ball is a point for the
// shooter, who stays at the table, the cue ball down costs one (never below
// 0) and gives the opponent ball in hand, and the rack's higher scorer wins
// it; in eight-ball and nine-ball the game's rules decide the rack, and the
// points are the balls each side potted legally.
struct HeadToHeadFigures {
    int racks = 0;
    int won = 0, lost = 0, drawn = 0; // for `level`
    int pointsFor = 0, pointsAgainst = 0;
    SelfPlayFigures level, against; // each side's play
};
HeadToHeadFigures PlayHeadToHead(Level level, Level against, int racks, uint64_t seed,
                                 SelfPlayOptions options = {}, const Decider& decideLevel = {},
                                 const Decider& decideAgainst = {});

// level=高级 table=经典 game=积分赛 racks=10 shots=160 pot_share=0.99 cue_fouls=0 fouls=0 safeties=0
//   runouts=9 mean_decision_ms=40 max_decision_ms=250 ...
std::string FiguresLine(Level level, const SelfPlayFigures& figures, const SelfPlayOptions& options = {});
// level=高级 against=中级 table=经典 game=积分赛 racks=40 won=33 lost=7 drawn=0 points=412-188
std::string HeadToHeadLine(Level level, Level against, const HeadToHeadFigures& figures,
                           const SelfPlayOptions& options = {});

} // namespace pool::computer
