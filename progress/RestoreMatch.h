#pragma once
// Puts a loaded match back on the table.

namespace pool {

// Works on the game state as a load left it: names and status fields, all
// score digits, the shooter's marker, the table drawn afresh from the loaded
// positions, the aim and meter as after a rack, low precision, and with the
// cue ball in hand the placement cursor and a note to the players.
void RestoreMatch();
// The same for a spectator, who places nothing: no placement cursor, no note.
void RestoreWatchedMatch();

// The part of it that draws: the name labels, the round, the shooter's
// marker, all score digits, every ball at rest on a table drawn afresh, and
// the aim and meter as after a rack. No flag of the match changes beyond the
// balls' rest, and no message comes up.
void ShowMatchOnTable();

// Shown when a match stored with the cue ball in hand is put back.
inline constexpr const char* kCueInHandRestoredMessage = "您上次存盘时主球进洞，犯规！请对方认意放置白球。";

} // namespace pool
