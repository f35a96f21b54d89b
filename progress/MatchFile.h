#pragma once
// A stored match that is not the points game on the classic table: the real
// table, eight-ball or nine-ball. The 131 lines of a progress file cannot say
// which table or game a match is played on, nor hold a rack's state, and a
// reader that knows only them must never take such a match for a points
// match on the classic table. So it is a file of its own kind under the same
// name (".Gsv"), in text lines ended by CR LF:
//
//   1       #DESKPOOL-MATCH <version>      (version 1)
//   2       table=<0 classic | 1 real>
//   3       game=<0 points | 1 eight-ball | 2 nine-ball>
//   4       race=<1 .. 15>                first to this many racks
//   5       racks=<A> <B>                 racks won
//   6       rack=<n>                      the rack under way, from 1
//   7       seed=<0 .. 4294967295>        every rack's layout follows from it
//   8       break=<0 | 1>                 the next stroke is the break
//   9       breaker=<A | B>               who broke the rack under way
//   10      group=<0 open | 1 solids | 2 stripes>   player A's group
//   11      fouls=<A> <B>                 nine-ball's fouls in a row, 0 .. 2; eight-ball
//                                         keeps none (0; up to 127 from earlier builds)
//   12      inhand=<0 | 1 anywhere | 2 behind the head string>
//   13      push=<0 .. 3>                 nine-ball's push-out
//   14 ..   the 131 lines of a progress file, as it would be written
//
// The first line makes every older reader refuse the file at once (a
// progress file starts with a quoted name). A points match on the classic
// table is stored as the plain 131 lines, exactly as ever.

#include <optional>
#include <string>
#include <string_view>

#include "progress/ProgressFile.h"
#include "table/GameKind.h"
#include "table/GameState.h"
#include "table/TableKind.h"

namespace pool {

inline constexpr std::string_view kMatchFileHeader = "#DESKPOOL-MATCH ";
inline constexpr int kMatchFileVersion = 1;
inline constexpr int kMatchHeaderLines = 13;

// What a match plays beyond the 131 lines.
struct MatchRulesRecord {
    TableKind table = TableKind::Classic;
    GameKind game = GameKind::Points;
    RackRules rules{};
    bool operator==(const MatchRulesRecord&) const = default;
};

MatchRulesRecord TakeMatchRules(const GameState& state);
void CommitMatchRules(const MatchRulesRecord& record, GameState& state);
// The points game on the classic table, with nothing of a rack kept.
bool IsPlainProgressMatch(const MatchRulesRecord& record);

// Whether the game can reach this state of a match: every value in its range,
// groups only in eight-ball, the push-out only in nine-ball, the rack under
// way the one after the racks won, nothing kept of racks in the points game.
// The fault names the match file's line of the value.
std::optional<ProgressError> CheckMatchRules(const MatchRulesRecord& record);

// The bytes of a stored match: the 131 lines alone for a plain points match,
// the match file above for any other. Nothing when the 131 lines cannot be
// written (see WriteProgressText).
std::optional<std::string> WriteMatchText(const ProgressRecord& progress, const MatchRulesRecord& rules);

struct MatchReadResult {
    std::optional<ProgressRecord> record; // set when the whole file is sound
    MatchRulesRecord rules;               // the points game on the classic table for a plain file
    ProgressError error;                  // otherwise: the line and what was wrong there
    bool newerVersion = false;            // refused because a newer game wrote it
};

// Checks a whole stored match before any of it is used: a plain progress file
// as ReadProgressText does, a match file line by line (every value in its
// range, the rack's state one the game can reach: groups only in eight-ball,
// push-out only in nine-ball, nine-ball's balls 10 to 15 off the table), then
// its 131 lines as a progress file, every ball that is not parked off the
// table (as a dropped one is) lying within the table's picture. The same bound of kProgressFileMaxBytes.
MatchReadResult ReadMatchText(std::string_view bytes);

} // namespace pool
