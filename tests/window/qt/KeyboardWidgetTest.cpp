#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

#include "table/GameState.h"
#include "table/Rack.h"
#include "window/Desk.h"
#include "window/qt/DeskWindow.h"

namespace pool {
namespace {

class KeyboardWidgetTest : public ::testing::Test {
  protected:
    void SetUp() override {
        game = GameState{};
        desk = Desk{};
        window = std::make_unique<DeskWindow>();
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        game.PlayerAName = "甲";
        game.PlayerBName = "乙";
        StartRound();
    }
    void TearDown() override { window.reset(); }

    // A key event as the window system delivers it; X11 marks the presses
    // and releases of a held key as repeats.
    void Send(QEvent::Type type, int key, bool autoRepeat) {
        QKeyEvent event(type, key, Qt::NoModifier, key == Qt::Key_Return ? QStringLiteral("\r") : QString(),
                        autoRepeat);
        QApplication::sendEvent(window->Client(), &event);
    }

    std::unique_ptr<DeskWindow> window;
};

TEST_F(KeyboardWidgetTest, HeldEnterKeepsSteppingTheMeterAndTurnsToHitOnlyWhenLetGo) {
    Send(QEvent::KeyPress, Qt::Key_Return, false);
    for (int repeat = 0; repeat < 20; ++repeat) {
        Send(QEvent::KeyRelease, Qt::Key_Return, true);
        Send(QEvent::KeyPress, Qt::Key_Return, true);
        ASSERT_EQ(game.KeyPhase, "Select") << repeat;
    }
    EXPECT_EQ(game.PowerValue, 42);
    EXPECT_EQ(desk.StrengthValue[0], "21");
    Send(QEvent::KeyRelease, Qt::Key_Return, false);
    EXPECT_EQ(game.KeyPhase, "Hit");
    EXPECT_EQ(game.PowerValue, 42);
}

TEST_F(KeyboardWidgetTest, ArrowsAndBothEnterKeysReachTheGame) {
    const double aim = game.AimAngle;
    QTest::keyClick(window->Client(), Qt::Key_Left);
    EXPECT_DOUBLE_EQ(game.AimAngle, aim - 0.2);
    QTest::keyClick(window->Client(), Qt::Key_Down);
    EXPECT_DOUBLE_EQ(game.AimAngle, aim - 0.2 + 3);
    // The keypad's Enter taps like the main one.
    QTest::keyClick(window->Client(), Qt::Key_Enter);
    EXPECT_EQ(game.PowerValue, 2);
    EXPECT_EQ(game.KeyPhase, "Hit");
    // Any other key does nothing.
    QTest::keyClick(window->Client(), Qt::Key_Space);
    EXPECT_EQ(game.KeyPhase, "Hit");
}

TEST_F(KeyboardWidgetTest, ClosingDuringAShotWaitsForTheShotToEnd) {
    std::vector<bool> shotRunningAtClose;
    struct CloseWatch : QObject {
        std::vector<bool>* seen;
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Close)
                seen->push_back(game.ShotRunning);
            return false;
        }
    } watch;
    watch.seen = &shotRunningAtClose;
    window->installEventFilter(&watch);

    game.PowerValue = 20;
    game.KeyPhase = "Hit";
    // The close request waits in the queue and arrives in the shot's first
    // event pass.
    QCoreApplication::postEvent(window.get(), new QCloseEvent);
    Send(QEvent::KeyPress, Qt::Key_Return, false);

    ASSERT_EQ(shotRunningAtClose.size(), 2u);
    EXPECT_TRUE(shotRunningAtClose[0]);  // refused while the balls rolled
    EXPECT_FALSE(shotRunningAtClose[1]); // done once they stopped
    EXPECT_FALSE(window->isVisible());
    // The shot ran to its end and its outcome was applied.
    EXPECT_FALSE(game.ShotRunning);
    for (int i = 0; i < kBallCount; ++i)
        EXPECT_EQ(game.BallSpeed[i], 0) << i;
    EXPECT_EQ(game.Shooter, "B");
    window->removeEventFilter(&watch);
}

TEST_F(KeyboardWidgetTest, ClickOnTheTablePlacesTheCueBallInHand) {
    game.BallX[0] = -10000;
    game.BallY[0] = -10000;
    game.CueInHand = true;
    QTest::mouseClick(window->Client(), Qt::LeftButton, {}, DeskClient::kTableOrigin + QPoint(100, 200));
    EXPECT_FALSE(game.CueInHand);
    EXPECT_EQ(game.BallX[0], 87);
    EXPECT_EQ(game.BallY[0], 187);
    EXPECT_EQ(game.AimOriginX, 100);
}

} // namespace
} // namespace pool
