#pragma once
// A match racked for two players with a fresh shot log, strokes played from
// the keyboard, and a look at everything the window shows of the match.

#include <gtest/gtest.h>

#include <array>
#include <ostream>
#include <string>

#include "history/History.h"
#include "history/ShotLog.h"
#include "history/Snapshot.h"
#include "platform/Desk.h"
#include "table/GameState.h"
#include "table/Rack.h"
#include "tests/support/FreshMatch.h"
#include "tests/support/RecordingScreen.h"
#include "window/Keyboard.h"

namespace pool::test {

// What the player sees of the match: the exact values, the aim, and the
// window's table, panel and status bar.
struct Seen {
    TableSnapshot snapshot;
    Surface background;
    std::array<std::string, 4> manname01;
    std::array<std::string, 7> BottomBar;
    int Image1Top = 0;
    std::array<int, 5> ScoreA1{}, ScoreA2{}, ScoreB1{}, ScoreB2{};
    bool tableCursorPlacing = false;
    bool operator==(const Seen&) const = default;
};

// The fields in which two looks differ, for a failing test to tell.
inline std::string Differences(const Seen& a, const Seen& b) {
    std::string out;
    const auto note = [&out](bool differ, const char* what) {
        if (differ)
            out += std::string(" ") + what;
    };
    const ProgressRecord &p = a.snapshot.progress, &q = b.snapshot.progress;
    note(p.BallX != q.BallX || p.BallY != q.BallY, "positions");
    note(p.BallVX != q.BallVX || p.BallVY != q.BallVY || p.BallSpeed != q.BallSpeed, "speeds");
    note(p.BallSpriteX != q.BallSpriteX || p.BallSpriteY != q.BallSpriteY, "sprites");
    note(p.ScoreA != q.ScoreA || p.ScoreB != q.ScoreB || p.RoundScoresA != q.RoundScoresA ||
             p.RoundScoresB != q.RoundScoresB,
         "scores");
    note(p.RoundNo != q.RoundNo || p.PottedCount != q.PottedCount, "round");
    note(p.Shooter != q.Shooter, "shooter");
    note(p.CueInHand != q.CueInHand || p.PottedThisShot != q.PottedThisShot, "flags");
    note(p.PlayerAName != q.PlayerAName || p.PlayerBName != q.PlayerBName, "names");
    note(!(a.snapshot.aim == b.snapshot.aim), "aim");
    note(!(a.background == b.background), "table picture");
    note(a.manname01 != b.manname01, "name labels");
    for (size_t i = 0; i < a.BottomBar.size(); ++i)
        note(a.BottomBar[i] != b.BottomBar[i],
             ("status field " + std::to_string(i) + " (" + a.BottomBar[i] + " / " + b.BottomBar[i] + ")")
                 .c_str());
    note(a.Image1Top != b.Image1Top, "marker");
    note(a.ScoreA1 != b.ScoreA1 || a.ScoreA2 != b.ScoreA2 || a.ScoreB1 != b.ScoreB1 || a.ScoreB2 != b.ScoreB2,
         "digits");
    note(a.tableCursorPlacing != b.tableCursorPlacing, "cursor");
    return out.empty() ? " nothing" : out;
}

inline void PrintTo(const Seen& seen, std::ostream* os) {
    *os << "a look at the match (round " << seen.snapshot.progress.RoundNo << ", shooter "
        << seen.snapshot.progress.Shooter << ")";
}

// EXPECT_PRED_FORMAT2(SameLook, Look(), expected) names what differs.
inline ::testing::AssertionResult SameLook(const char*, const char*, const Seen& a, const Seen& b) {
    if (a == b)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the looks differ in:" << Differences(a, b);
}

inline Seen Look() {
    return {TakeSnapshot(), desk.pictures.background,
            desk.manname01, desk.BottomBar,
            desk.Image1Top, desk.ScoreA1,
            desk.ScoreA2,   desk.ScoreB1,
            desk.ScoreB2,   desk.tableCursorPlacing};
}

// Aims with one fine turn of the arrow keys, so the route line is on the table.
inline void Aim(double angle) {
    game.AimAngle = angle + 0.2;
    KeyDown(kKeyLeft);
}
// Strikes with the meter at `power`.
inline void Hit(int power) {
    game.PowerValue = power;
    game.KeyPhase = "Hit";
    KeyDown(kKeyEnter);
}
inline void Strike(double angle, int power) {
    Aim(angle);
    Hit(power);
}

// Parks every object ball except the given ones and puts the balls where the
// test wants them; the table drawn afresh.
inline void Arrange(std::initializer_list<std::array<double, 3>> balls) {
    for (int i = 1; i < kBallCount; ++i)
        game.BallX[i] = game.BallY[i] = 10000;
    for (const auto& b : balls) {
        game.BallX[static_cast<int>(b[0])] = b[1];
        game.BallY[static_cast<int>(b[0])] = b[2];
    }
    DrawTableAtRest();
    ResetAimAndStroke();
}

class HistoryFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        RackFreshMatch();
        StartShotLog(false);
        SetTakeBackRules({});
    }
    void TearDown() override {
        SetTakeBackRules({});
        StartShotLog(false);
    }
    RecordingScreen screen;
};

} // namespace pool::test
