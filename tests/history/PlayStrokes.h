#pragma once
// Plays strokes from the keyboard, the way players do: a turn of the aim, the
// meter, Enter; after a foul the cue ball is put down at the first free place
// of a grid. Angles and strengths come from a fixed sequence, so every run
// plays the same match.

#include <cmath>
#include <cstdint>

#include "history/History.h"
#include "table/GameState.h"
#include "window/Keyboard.h"

namespace pool::test {

inline void PlaceCueBallSomewhere() {
    for (double y = 60; y < 400 && game.CueInHand; y += 40)
        for (double x = 60; x < 700 && game.CueInHand; x += 40) {
            bool clear = true;
            for (int i = 1; i < kBallCount; ++i)
                clear = clear && std::hypot(x - game.BallX[i], y - game.BallY[i]) >= 45;
            if (clear)
                PressTableLogged(x, y);
        }
}

inline void PlayStrokes(int count, uint32_t seed = 12345) {
    uint32_t state = seed;
    const auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    };
    for (int k = 0; k < count; ++k) {
        if (game.CueInHand)
            PlaceCueBallSomewhere();
        game.AimAngle = static_cast<double>(next() % 3600) / 10 + 0.2;
        KeyDown(kKeyLeft);
        game.PowerValue = 40 + 2 * static_cast<int>(next() % 78);
        game.KeyPhase = "Hit";
        KeyDown(kKeyEnter);
    }
}

} // namespace pool::test
