#pragma once
// The table and match state: one set of program-wide values that the engine
// routines and the window's handlers read and write in place, always on the
// user-interface thread. Positions are pixels of the 772 x 415 table picture
// (top-left corner of a ball's 26 x 26 square), angles are degrees counted
// counter-clockwise on the screen, speeds are pixels per simulation step.

#include <array>
#include <cstdint>
#include <string>

#include "table/CueTip.h"
#include "table/GameKind.h"
#include "table/TableKind.h"

namespace pool {

inline constexpr int kBallCount = 16;
inline constexpr int kRoundCount = 5;
// Stands in for pi wherever the game turns degrees into radians.
inline constexpr double kPi = 3.14159265358579;

struct GameState {
    // Per ball; index 0 is the white cue ball.
    std::array<double, kBallCount> BallX{};
    std::array<double, kBallCount> BallY{};
    std::array<double, kBallCount> BallVX{};
    std::array<double, kBallCount> BallVY{};
    std::array<double, kBallCount> BallSpeed{};
    std::array<double, kBallCount> BallAngle{};
    std::array<std::string, kBallCount> BallAtRest{}; // "Yes" / "No"
    std::array<int16_t, kBallCount> BallSpriteX{};    // rotation frame, 0 .. 182
    std::array<int16_t, kBallCount> BallSpriteY{};    // colour row, 0 .. 130

    // Aim.
    double AimAngle = 0;
    double AimStep = 0;
    double AimLineLength = 0;
    double AimOriginX = 0;
    double AimOriginY = 0;

    // Stroke input.
    std::string KeyPhase;       // "Select" / "Hit"
    double PowerValue = 0;      // even, 0 .. 194
    std::string PowerDirection; // "Right" / "Left"
    // A press of Enter on the table began the strength choice under way: only
    // then does the release of Enter end it. A press that closed a dialog, or
    // the press that struck the last stroke, leaves its release nothing to end.
    bool EnterDownOnTable = false;

    // Flags.
    bool GameActive = false;
    bool ShotRunning = false;
    bool CueInHand = false;
    bool PottedThisShot = false;

    // Match.
    std::string Shooter; // "A" / "B"
    int16_t ScoreA = 0;
    int16_t ScoreB = 0;
    std::array<int16_t, kRoundCount> RoundScoresA{};
    std::array<int16_t, kRoundCount> RoundScoresB{};
    int16_t RoundNo = 0;
    int16_t PottedCount = 0;
    std::string PlayerAName;
    std::string PlayerBName;

    // The match's table and the tip chosen for the next stroke. The classic
    // table ignores the tip; the progress file holds neither.
    TableKind Table = TableKind::Classic;
    CueTip Tip{};

    // The game played, and for eight-ball and nine-ball what the match keeps
    // between shots. The progress file of a points match does not hold them.
    GameKind Game = GameKind::Points;
    RackRules Rules{};

    // Kept beside the table state by other parts of the program.
    int PanelMode = 0;        // players dialog: 1 new match, 2 store, 3 load
    std::string LocalAddress; // dotted local address of the network menu
    std::string IniPath;      // full path of the appearance settings file

    bool operator==(const GameState&) const = default;
};

// The program-wide instance. A test starts from a clean state with
// `game = GameState{};`.
extern GameState game;

} // namespace pool
