#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

#include "platform/Desk.h"
#include "rules/Rounds.h"
#include "table/GameState.h"
#include "table/Rack.h"
#include "window/qt/DeskWindow.h"
#include "window/qt/KeyInput.h"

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

    // A key event as the window system delivers it, at a server time in
    // milliseconds. X11 repeats a held key as a release and a press with the
    // same time, marked as repeats when the window system sees both at once.
    void Send(QEvent::Type type, int key, bool autoRepeat, quint64 time = 0) {
        QKeyEvent event(type, key, Qt::NoModifier, key == Qt::Key_Return ? QStringLiteral("\r") : QString(),
                        autoRepeat);
        event.setTimestamp(time);
        QApplication::sendEvent(window->Client(), &event);
    }
    // Long enough for a release to count when no press of a repeat follows.
    static void LetReleasesSettle() { QTest::qWait(3 * KeyInput::kSettleMs); }

    std::unique_ptr<DeskWindow> window;
};

TEST_F(KeyboardWidgetTest, HeldEnterKeepsSteppingTheMeterAndTurnsToHitOnlyWhenLetGo) {
    // Repeats marked as such, then repeats the window system could not pair
    // (same time stamp, no mark), with the event loop running in between.
    quint64 time = 1000;
    Send(QEvent::KeyPress, Qt::Key_Return, false, time);
    for (int repeat = 0; repeat < 20; ++repeat) {
        time += repeat == 0 ? 660 : 40;
        const bool marked = repeat < 10;
        Send(QEvent::KeyRelease, Qt::Key_Return, marked, time);
        if (repeat % 3 == 0)
            QApplication::processEvents();
        Send(QEvent::KeyPress, Qt::Key_Return, marked, time);
        ASSERT_EQ(game.KeyPhase, "Select") << repeat;
    }
    LetReleasesSettle();
    EXPECT_EQ(game.KeyPhase, "Select");
    EXPECT_EQ(game.PowerValue, 42);
    EXPECT_EQ(desk.StrengthValue[0], "21");
    Send(QEvent::KeyRelease, Qt::Key_Return, false, time + 25);
    LetReleasesSettle();
    EXPECT_EQ(game.KeyPhase, "Hit");
    EXPECT_EQ(game.PowerValue, 42);
}

TEST_F(KeyboardWidgetTest, QuickTapsAreTwoPressesAndTwoReleases) {
    // A release followed at once by a press at another time is a real one.
    Send(QEvent::KeyPress, Qt::Key_Return, false, 100);
    Send(QEvent::KeyRelease, Qt::Key_Return, false, 180);
    Send(QEvent::KeyPress, Qt::Key_Left, false, 190);
    EXPECT_EQ(game.KeyPhase, "Hit");
    Send(QEvent::KeyRelease, Qt::Key_Left, false, 250);
    LetReleasesSettle();
    EXPECT_EQ(game.KeyPhase, "Hit");
    EXPECT_EQ(game.PowerValue, 2);
}

TEST_F(KeyboardWidgetTest, AnEnterThatWentDownElsewhereNeitherFillsTheMeterNorStrikes) {
    // Enter closed a dialog and came up over the table; then one held down
    // over a dialog, whose repeats reach the table (marked, and unmarked
    // pairs) after the dialog has closed.
    quint64 time = 500;
    Send(QEvent::KeyRelease, Qt::Key_Return, false, time);
    LetReleasesSettle();
    for (int repeat = 0; repeat < 6; ++repeat) {
        time += 40;
        const bool marked = repeat % 2 == 0;
        Send(QEvent::KeyRelease, Qt::Key_Return, marked, time);
        Send(QEvent::KeyPress, Qt::Key_Return, marked, time);
    }
    Send(QEvent::KeyRelease, Qt::Key_Return, false, time + 30);
    LetReleasesSettle();
    EXPECT_EQ(game.KeyPhase, "Select");
    EXPECT_EQ(game.PowerValue, 0);
    EXPECT_EQ(desk.StrengthValue[0], "00");
    // The same with a strength chosen: it stays chosen, and nothing strikes.
    QTest::keyClick(window->Client(), Qt::Key_Return);
    LetReleasesSettle();
    ASSERT_EQ(game.KeyPhase, "Hit");
    time += 1000;
    for (int repeat = 0; repeat < 4; ++repeat, time += 40) {
        Send(QEvent::KeyRelease, Qt::Key_Return, true, time);
        Send(QEvent::KeyPress, Qt::Key_Return, true, time);
    }
    Send(QEvent::KeyRelease, Qt::Key_Return, false, time + 30);
    LetReleasesSettle();
    EXPECT_EQ(game.KeyPhase, "Hit");
    EXPECT_EQ(game.PowerValue, 2);
    EXPECT_EQ(game.Shooter, "A");
    // Esc once Enter is let go: the meter is back at 00.
    QTest::keyClick(window->Client(), Qt::Key_Escape);
    EXPECT_EQ(game.KeyPhase, "Select");
    EXPECT_EQ(game.PowerValue, 0);
    EXPECT_EQ(desk.StrengthValue[0], "00");
}

TEST_F(KeyboardWidgetTest, ArrowsAndBothEnterKeysReachTheGame) {
    const double aim = game.AimAngle;
    QTest::keyClick(window->Client(), Qt::Key_Left);
    EXPECT_DOUBLE_EQ(game.AimAngle, aim - 0.2);
    QTest::keyClick(window->Client(), Qt::Key_Down);
    EXPECT_DOUBLE_EQ(game.AimAngle, aim - 0.2 + 3);
    // The keypad's Enter taps like the main one.
    QTest::keyClick(window->Client(), Qt::Key_Enter);
    LetReleasesSettle();
    EXPECT_EQ(game.PowerValue, 2);
    EXPECT_EQ(game.KeyPhase, "Hit");
    // Any other key does nothing.
    QTest::keyClick(window->Client(), Qt::Key_Space);
    LetReleasesSettle();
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
