#pragma once
// Racking a round and the drawing steps that put a ball on the table picture.

#include <array>
#include <cstdint>

#include "table/Physics.h"

namespace pool {

// The balls of a fresh rack, at rest, on a table state of their own (every
// frame 0); the cue ball where it starts a round.
TableState RackedTable();
// The aim of a fresh rack.
inline constexpr double kRackAimAngle = 1.0;
// Each ball's colour: its row on the sprite sheet (BallSpriteY).
inline constexpr std::array<int16_t, kBallCount> kBallColourRows = {0,  52, 26,  78,  52, 104, 130, 78,
                                                                    26, 52, 104, 130, 78, 130, 104, 26};

// Saves the empty table under ball i into its Oldsonball cell, then stamps the
// mask (AND) and the ball's sprite (OR) onto background at the ball's place.
void DrawBall(int i);
// Paints ball i at its place and frame over background (mask, then sprite),
// without saving what lies under it.
void PaintBall(int i);
// Puts the saved empty-table pixels back under ball i.
void EraseBall(int i);

// Paints the empty table, draws all sixteen balls where they lie, shows it and
// keeps the picture in deskcopy as the table at rest.
void DrawTableAtRest();
// The aim, the precision and the strength meter as every rack and restore
// leave them: aim from the cue ball's centre at 1 degree, low precision,
// route length 360, "Select", meter at 0 moving right. No route line is drawn.
void ResetAimAndStroke();

} // namespace pool
