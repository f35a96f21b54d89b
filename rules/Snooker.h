#pragma once
// Snooker's rules as a player meets them in a game: the ball on, what a
// stroke scores, fouls and their values, respotting, the free ball, the fouled
// player's choice, the respotted black and frames of a best-of-N match. They
// judge a stroke by its facts (the ball first hit, the balls potted) and know
// nothing of the table's geometry: where a respotted colour goes and whether
// a player is snookered are asked of whoever knows the balls' places.
//
// Simplified as a game played without a referee allows:
// - a miss is never called; after any foul the player fouled may play from
//   where the balls lie or have the offender play again from there (the
//   balls are not put back);
// - a colour the striker does not nominate is the colour the cue ball hits
//   first;
// - after a frame that ends level, the respotted black is played first by
//   the player who did not make the last stroke, from hand in the D.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace pool::snooker {

// The balls: the cue ball, fifteen reds, then the six colours from yellow to
// black.
inline constexpr int kCueBall = 0;
inline constexpr int kFirstRed = 1, kLastRed = 15, kRedCount = 15;
inline constexpr int kYellow = 16, kGreen = 17, kBrown = 18, kBlue = 19, kPink = 20, kBlack = 21;
inline constexpr int kSnookerBallCount = 22;

constexpr bool IsRed(int ball) {
    return ball >= kFirstRed && ball <= kLastRed;
}
constexpr bool IsColour(int ball) {
    return ball >= kYellow && ball <= kBlack;
}
// What potting the ball is worth: a red 1, yellow 2 up to black 7.
constexpr int ValueOf(int ball) {
    return IsRed(ball) ? 1 : IsColour(ball) ? ball - kYellow + 2 : 0;
}

// What the striker must hit first and may pot.
enum class BallOn : uint8_t {
    Red,       // a red (any of them)
    AnyColour, // after a red: one colour, the one nominated
    Yellow,    // the colours in order once the reds are gone
    Green,
    Brown,
    Blue,
    Pink,
    Black,
    None, // the frame is over
};
BallOn BallOnOfColour(int colour);
int ColourOfBallOn(BallOn on); // -1 for Red, AnyColour and None

struct Frame {
    std::array<int, 2> points{};    // this frame's points, player one's first
    std::array<int, 2> framesWon{}; // in the match
    int bestOf = 1;                 // frames in the match, an odd number
    int striker = 0;                // the player at the table
    int breaker = 0;                // who broke this frame
    int redsOnTable = kRedCount;
    BallOn on = BallOn::Red;
    int currentBreak = 0;
    std::array<int, 2> highestBreak{};
    bool cueInHand = true; // in the D: at the break and after the cue ball went in
    // After a foul: the player now at the table may ask the offender to play
    // again, and may nominate any ball as on when left snookered.
    bool fouled = false;
    bool freeBall = false;
    bool respottedBlack = false; // the frame ended level: one more black decides
    bool frameOver = false;
    bool matchOver = false;
    int frameWinner = -1;

    bool operator==(const Frame&) const = default;
};

// A new match of `bestOf` frames (an odd number, at least 1), player one
// breaking the first frame.
Frame NewMatch(int bestOf);
// The next frame: the other player breaks, the balls come back.
void StartNextFrame(Frame& frame);

// What a stroke did, as the physics saw it.
struct Stroke {
    int firstHit = -1;       // the ball the cue ball touched first, -1 none
    std::vector<int> potted; // object balls that dropped
    bool cuePotted = false;
    int nominated = -1; // the ball nominated (a colour after a red, or the free ball); -1: the first hit
};

struct Ruling {
    bool foul = false;
    int penalty = 0;             // points given to the opponent
    int scored = 0;              // points the striker made
    bool visitEnds = false;      // the other player comes to the table
    std::vector<int> respot;     // colours to put back, the highest value first
    bool frameEnds = false;      // the black decided the frame
    bool blackRespotted = false; // the frame ended level: the black goes back on its spot
    std::string note;            // what happened, for the player
};

// Judges a stroke on the frame as it stands. Changes nothing.
Ruling Judge(const Frame& frame, const Stroke& stroke);
// The frame after the stroke: points, the ball on, the reds left, the break,
// the end of the frame and of the match. `stroke` must be the one judged.
void Apply(Frame& frame, const Stroke& stroke, const Ruling& ruling);
// After a foul, whether the player now at the table is snookered (the caller
// knows the balls' places): a free ball when so.
void SetSnookeredAfterFoul(Frame& frame, bool snookered);
// The fouled player's choice: the offender plays again, from where the balls
// lie, with no free ball.
void OffenderPlaysAgain(Frame& frame);

// Points still on the table for the ball on and everything after it.
int PointsRemaining(const Frame& frame);
// Whether `player` cannot catch the other player without the other giving
// away points by fouls.
bool NeedsSnookers(const Frame& frame, int player);

// Where a colour goes back: its own spot when free, else the spot of the
// highest colour that is free; -1 when every spot is taken (then as near its
// own spot as it can lie, toward the top cushion, which the caller finds).
// `spotFree(colour)` says whether that colour's spot is free.
int SpotFor(int colour, const std::function<bool(int spotColour)>& spotFree);

} // namespace pool::snooker
