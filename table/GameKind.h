#pragma once
// Which game is played on the table, and what a match of eight-ball or
// nine-ball has to remember between shots beyond the balls themselves: the
// race, the racks won, the groups, fouls in a row, ball in hand, the push-out
// and who broke. The points game uses none of it. The match record
// (table/GameState.h) holds it; the rules that read and write it are in rules/.

#include <cstdint>

namespace pool {

enum class GameKind : uint8_t { Points = 0, EightBall = 1, NineBall = 2 };

// Eight-ball's groups: open until the first legal pot after the break.
enum class BallGroup : uint8_t { Open = 0, Solids = 1, Stripes = 2 };

// Where the player at the table may put the cue ball before the next stroke.
enum class BallInHand : uint8_t { None = 0, Anywhere = 1, BehindHeadString = 2 };

// Nine-ball's push-out after the break.
enum class PushOut : uint8_t {
    None = 0,
    Available = 1, // the shot after the break: the player at the table may push out
    Declared = 2,  // the player at the table has said the next stroke is a push-out
    Choosing = 3,  // played: the player now at the table shoots or hands the table back
};

// Matches are races to this many racks at most.
inline constexpr int kMaxRaceTo = 15;
inline constexpr int kDefaultRaceTo = 5;

struct RackRules {
    int16_t RaceTo = kDefaultRaceTo;
    int16_t RacksA = 0;
    int16_t RacksB = 0;
    int16_t RackNo = 1;                 // the rack under way, from 1
    uint32_t Seed = 0;                  // the match's seed: every rack's layout follows from it
    bool BreakShot = true;              // the next stroke is the break
    bool BrokeA = true;                 // player A broke the rack under way
    BallGroup GroupA = BallGroup::Open; // B has the other group once A has one
    int8_t FoulsA = 0;                  // nine-ball's fouls in a row, 0 .. 2 (eight-ball keeps none)
    int8_t FoulsB = 0;
    BallInHand InHand = BallInHand::None;
    PushOut Push = PushOut::None;
    bool MatchOver = false;

    bool operator==(const RackRules&) const = default;
};

} // namespace pool
