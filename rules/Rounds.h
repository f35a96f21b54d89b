#pragma once
// The points game's rounds: racking a round with its scores and status, the
// shooter's marker and the score digits.

namespace pool {

// Racks the sixteen balls, draws them and resets the round; starts a whole new
// match when RoundNo is 0, otherwise the next round with the winner breaking.
void StartRound();

// Shows the shooter's marker, status field and the digit pictures of one score.
void ShowShooter();
void ShowScoreDigits(bool playerA, int round, int score);

} // namespace pool
