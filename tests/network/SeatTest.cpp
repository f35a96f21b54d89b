// The keyboard and the table clicks as a network match sees them: the gate
// while the other machine's player is at the table, and what this machine
// tells it.
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "assets/DeskPictures.h"
#include "network/Seat.h"
#include "platform/Desk.h"
#include "rules/Rounds.h"
#include "table/GameState.h"
#include "table/Rack.h"
#include "tests/support/RecordingScreen.h"
#include "window/Keyboard.h"

namespace pool {
namespace {

struct NotingSeat final : SeatWatcher {
    bool NetworkMatchRunning() override { return true; }
    bool LocalPlayerAtTable() override { return atTable; }
    void AimChanged(bool turned) override { heard.push_back(turned ? "turn" : "meter"); }
    void StrokeStarting() override {
        heard.push_back("stroke");
        powerAtStart = game.PowerValue;
    }
    void StrokeEnded() override { heard.push_back(game.ShotRunning ? "ended while rolling" : "ended"); }
    void CueBallPlaced(float x, float y) override {
        heard.push_back("placed " + std::to_string(x) + "," + std::to_string(y));
    }

    bool atTable = true;
    std::vector<std::string> heard;
    double powerAtStart = -1;
};

class SeatTest : public ::testing::Test {
  protected:
    void SetUp() override {
        game = GameState{};
        desk = Desk{};
        LoadDeskPictures(desk);
        game.PlayerAName = "甲";
        game.PlayerBName = "乙";
        StartRound();
        SetSeatWatcher(&seat);
    }
    void TearDown() override { SetSeatWatcher(nullptr); }
    test::RecordingScreen screen;
    NotingSeat seat;
};

TEST_F(SeatTest, WhileTheOtherPlayerIsAtTheTableNoKeyOrClickChangesAnything) {
    seat.atTable = false;
    game.CueInHand = true;
    const GameState before = game;
    const Surface table = desk.pictures.background;
    for (int key : {kKeyLeft, kKeyUp, kKeyRight, kKeyDown, kKeyEnter}) {
        KeyDown(key);
        KeyUp(key);
    }
    PressTableHere(300, 200);
    EXPECT_EQ(game, before);
    EXPECT_EQ(desk.pictures.background, table);
    EXPECT_TRUE(seat.heard.empty());
    EXPECT_TRUE(NetworkMatchRunning());
    EXPECT_FALSE(LocalPlayerAtTable());
}

TEST_F(SeatTest, AtTheTableEveryTurnStepAndStrokeIsTold) {
    KeyDown(kKeyLeft);
    KeyDown(kKeyUp);
    KeyDown(kKeyEnter); // a step of the meter
    KeyUp(kKeyEnter);
    KeyDown(kKeyEnter); // the stroke
    EXPECT_EQ(seat.heard, (std::vector<std::string>{"turn", "turn", "meter", "stroke", "ended"}));
    // The stroke is told before the meter empties, its rules done by its end.
    EXPECT_EQ(seat.powerAtStart, 2);
}

TEST_F(SeatTest, APlacementIsToldOnlyWhenTheRulesTookIt) {
    game.CueInHand = true;
    PressTableHere(10, 10); // off the cloth
    EXPECT_TRUE(seat.heard.empty());
    PressTableHere(300.25, 200.5);
    EXPECT_EQ(seat.heard, (std::vector<std::string>{"placed 300.250000,200.500000"}));
    EXPECT_FALSE(game.CueInHand);
    PressTableHere(310, 210); // the ball is down already
    EXPECT_EQ(seat.heard.size(), 1u);
}

TEST(SeatWithoutWatcherTest, OneKeyboardTakesEverything) {
    SetSeatWatcher(nullptr);
    EXPECT_FALSE(NetworkMatchRunning());
    EXPECT_TRUE(LocalPlayerAtTable());
}

} // namespace
} // namespace pool
