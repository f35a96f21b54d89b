// The computer at the table window: it breaks and plays through the window's
// own keys, the person's keys and clicks wait during its turn, a new match
// stops its decision, and the hint turns the person's aim without a stroke.
#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

#include "computer/qt/ComputerPlayer.h"
#include "platform/Desk.h"
#include "rules/Seats.h"
#include "table/GameState.h"
#include "table/Rack.h"
#include "window/qt/DeskWindow.h"

namespace pool {
namespace {

class ComputerPlayerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        game = GameState{};
        desk = Desk{};
        window = std::make_unique<DeskWindow>();
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        game.PlayerAName = "甲";
        game.PlayerBName = kComputerPlayerNames[2];
        StartRound();
    }
    void TearDown() override { window.reset(); }

    // A fresh rack that the computer breaks, as after it won a round.
    void ComputerBreaks() {
        game.Shooter = "B";
        rack = TableFromGame(game);
    }
    bool TableMoved() const {
        const TableState now = TableFromGame(game);
        return now.x != rack.x || now.y != rack.y;
    }
    void Press(int key) {
        QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(window->Client(), &down);
        QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier);
        QApplication::sendEvent(window->Client(), &up);
    }

    std::unique_ptr<DeskWindow> window;
    TableState rack;
};

TEST_F(ComputerPlayerTest, BreaksAndPlaysWhileTheEventLoopKeepsRunning) {
    int decisions = 0;
    QObject::connect(window->Computer(), &ComputerPlayer::decided, [&](int shotsTried, int power) {
        ++decisions;
        EXPECT_GT(shotsTried, 0);
        EXPECT_EQ(power % 2, 0);
    });
    // Ticks of a timer of our own while the computer thinks: the window's
    // thread is free.
    int ticksWhileThinking = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout,
                     [&] { ticksWhileThinking += window->Computer()->Thinking(); });
    ticker.start(1);
    ComputerBreaks();
    ASSERT_TRUE(QTest::qWaitFor([&] { return TableMoved() && !game.ShotRunning; }, 30000));
    EXPECT_EQ(decisions, 1);
    EXPECT_GT(ticksWhileThinking, 0);
    EXPECT_EQ(game.KeyPhase, "Select");
    EXPECT_EQ(game.PowerValue, 0);
}

TEST_F(ComputerPlayerTest, ThePersonsKeysAndClicksWaitDuringItsTurn) {
    ComputerBreaks();
    const double aim = game.AimAngle;
    for (int key : {Qt::Key_Left, Qt::Key_Up, Qt::Key_Right, Qt::Key_Down, Qt::Key_Return})
        Press(key);
    EXPECT_EQ(game.AimAngle, aim);
    EXPECT_EQ(game.PowerValue, 0);
    EXPECT_EQ(game.KeyPhase, "Select");
    // Ball in hand for the computer: a click of the person places nothing.
    game.CueInHand = true;
    const double cueX = game.BallX[0];
    emit window->Client()->tablePressed(300, 200);
    EXPECT_EQ(game.BallX[0], cueX);
    EXPECT_TRUE(game.CueInHand);
}

TEST_F(ComputerPlayerTest, ANewMatchStopsItsDecision) {
    ComputerBreaks();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->Computer()->Busy(); }, 5000));
    // The person starts a new match: player one breaks it.
    game.RoundNo = 0;
    StartRound();
    rack = TableFromGame(game);
    QTest::qWait(3000);
    EXPECT_FALSE(TableMoved());
    EXPECT_EQ(game.AimAngle, kRackAimAngle);
    EXPECT_EQ(game.PowerValue, 0);
    EXPECT_FALSE(window->Computer()->Busy());
}

TEST_F(ComputerPlayerTest, TheHintTurnsThePersonsAimAndShowsAStrengthWithoutAStroke) {
    rack = TableFromGame(game);
    ASSERT_TRUE(ComputerPlayer::HintAvailable());
    window->Action("hint")->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return desk.StrengthValue[0] != "00"; }, 10000));
    QTest::qWait(100);
    EXPECT_NE(game.AimAngle, kRackAimAngle);
    EXPECT_EQ(game.PowerValue, 0);
    EXPECT_FALSE(TableMoved());
    EXPECT_EQ(game.Shooter, "A");
    // Not for the computer's turn.
    game.Shooter = "B";
    EXPECT_FALSE(ComputerPlayer::HintAvailable());
}

} // namespace
} // namespace pool
