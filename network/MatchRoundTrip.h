#pragma once
// Every way a match leaves this program and comes back: stored under a name
// (the match file), kept when the window closes (with its shot log), and sent
// to the other machine of a network match. Each way must take any state the
// game can be in between two strokes and give it back unchanged; the check
// below says which way failed and why.

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "history/ShotLog.h"
#include "rules/GameRules.h"
#include "table/TableKind.h"

namespace pool::net {

// A state between two strokes as the game holds it: the table of `kind`, the
// rules' turn, the balls (a cue ball in hand is taken up off the cloth, as the
// drawn game does) and, for the points game, each player's points.
struct BetweenStrokes {
    TableKind kind = TableKind::Classic;
    TurnState turn;
    TableState table;
    bool cueInHand = false;
    std::array<int, 2> points{}; // player A's and player B's, 0 .. 15
};
TableSnapshot SnapshotBetweenStrokes(const BetweenStrokes& state, const std::string& nameA,
                                     const std::string& nameB);

// Nothing when `now`, after the moves of `moves`, is stored and loaded back,
// kept and continued with its shot log, and sent and taken by a peer, each to
// the last bit the way keeps; otherwise which way failed and why.
std::optional<std::string> RoundTripFault(const std::vector<Move>& moves, const TableSnapshot& now);

// Checks the states of matches as they are played, one after another, each
// with the moves of its match before it as the shot log holds them.
class RoundTripChecker {
  public:
    // `matchStart`: a new match begins with this state.
    void Check(const BetweenStrokes& state, bool matchStart);
    int States() const { return states_; }
    int FaultCount() const { return faultCount_; }
    // The first few faults, each with the state's game, table, rack and fouls.
    const std::vector<std::string>& Faults() const { return faults_; }

  private:
    std::vector<Move> moves_;
    int states_ = 0;
    int faultCount_ = 0;
    std::vector<std::string> faults_;
};

} // namespace pool::net
