// The shot log in the table window: Ctrl+Z and Ctrl+Y on the screen, the
// match waiting while a replay runs, closing during a replay, and a ball
// dragged on the practice table with the mouse.
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

#include "history/History.h"
#include "history/Practice.h"
#include "history/Replay.h"
#include "history/ShotLog.h"
#include "platform/Desk.h"
#include "rules/Rounds.h"
#include "table/GameState.h"
#include "table/Rack.h"
#include "window/qt/DeskWindow.h"

namespace pool {
namespace {

class HistoryMenusTest : public ::testing::Test {
  protected:
    void SetUp() override {
        game = GameState{};
        desk = Desk{};
        StartShotLog(false);
        window = std::make_unique<DeskWindow>();
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        game.PlayerAName = "甲";
        game.PlayerBName = "乙";
        StartRound();
    }
    void TearDown() override {
        window.reset();
        StartShotLog(false);
    }

    // The table picture as the window shows it.
    QImage Table() const {
        return window->Client()
            ->grab(QRect(DeskClient::kTableOrigin, QSize(kTableWidth, kTableHeight)))
            .toImage();
    }
    void Key(int key, bool press = true) {
        QKeyEvent event(press ? QEvent::KeyPress : QEvent::KeyRelease, key, Qt::NoModifier);
        QApplication::sendEvent(window->Client(), &event);
    }
    // A turn of the aim (the route line on the table), then a stroke at
    // `power`, played through the window.
    void Aim(int key = Qt::Key_Up) {
        Key(key);
        Key(key, false);
    }
    void Hit(int power) {
        game.PowerValue = power;
        game.KeyPhase = "Hit";
        Key(Qt::Key_Return);
    }
    void Stroke(int power) {
        Aim();
        Hit(power);
    }
    void Shortcut(int key, Qt::KeyboardModifiers modifiers = Qt::ControlModifier) {
        QTest::keyClick(window.get(), static_cast<Qt::Key>(key), modifiers);
        QApplication::processEvents();
    }
    bool Enabled(const char* name) const { return window->Action(QString::fromUtf8(name))->isEnabled(); }

    std::unique_ptr<DeskWindow> window;
};

TEST_F(HistoryMenusTest, CtrlZPutsBackTheTableOnScreenAndCtrlYTheShot) {
    EXPECT_FALSE(Enabled("undoshot"));
    Aim(Qt::Key_Down);
    const QImage before = Table();
    Hit(120);
    ASSERT_EQ(shotLog.Moves().size(), 1u);
    const QImage after = Table();
    ASSERT_NE(after, before);
    EXPECT_TRUE(Enabled("undoshot"));
    EXPECT_FALSE(Enabled("redoshot"));

    Shortcut(Qt::Key_Z);
    EXPECT_EQ(Table(), before) << "the route line included";
    EXPECT_FALSE(Enabled("undoshot"));
    EXPECT_TRUE(Enabled("redoshot"));
    Shortcut(Qt::Key_Y);
    EXPECT_EQ(Table(), after);
    // The middle precision keeps its menu item and its button.
    window->Action("middleaim")->trigger();
    EXPECT_EQ(game.AimStep, 1.0);
    EXPECT_EQ(shotLog.Position(), 1u);
}

TEST_F(HistoryMenusTest, WhileAReplayRunsTheMatchWaitsAndEscEndsIt) {
    Stroke(194);
    const QImage table = Table();
    const GameState live = game;
    const size_t moves = shotLog.Moves().size();
    bool checked = false;
    QTimer::singleShot(150, window.get(), [&] {
        checked = true;
        EXPECT_TRUE(ReplayRunning());
        for (const char* name : {"newgame", "openoldgame", "savegame", "practice", "undoshot", "replayshot",
                                 "highaim", "lineopen"})
            EXPECT_FALSE(Enabled(name)) << name;
        for (const char* name : {"replaystop", "replaypause", "aboutgame", "skinsetup"})
            EXPECT_TRUE(Enabled(name)) << name;
        Key(Qt::Key_Return); // no stroke while the replay runs
        EXPECT_EQ(shotLog.Moves().size(), moves);
        QTest::keyClick(window.get(), Qt::Key_Escape);
    });
    window->Action("replayshot")->trigger();
    EXPECT_TRUE(checked);
    EXPECT_FALSE(ReplayRunning());
    EXPECT_EQ(LastReplay().identical, LastReplay().strokes);
    EXPECT_EQ(game, live);
    EXPECT_EQ(Table(), table);
    for (const char* name :
         {"newgame", "openoldgame", "savegame", "practice", "undoshot", "replayshot", "highaim"})
        EXPECT_TRUE(Enabled(name)) << name;
    EXPECT_FALSE(Enabled("replaystop"));
}

TEST_F(HistoryMenusTest, ClosingDuringAReplayEndsItFirst) {
    Stroke(194);
    const GameState live = game;
    QCoreApplication::postEvent(window.get(), new QCloseEvent);
    window->Action("replaymatch")->trigger();
    EXPECT_FALSE(ReplayRunning());
    EXPECT_EQ(game, live);
    EXPECT_FALSE(window->isVisible());
}

TEST_F(HistoryMenusTest, ABallIsDraggedOnThePracticeTable) {
    game.RoundNo = 0; // no match to give up: no question
    window->Action("practice")->trigger();
    ASSERT_TRUE(PracticeTable());
    const QPoint origin = DeskClient::kTableOrigin;
    const QPoint from = origin + QPoint(513, 207); // ball 1's centre in the rack
    const QPoint to = origin + QPoint(413, 307);
    QTest::mousePress(window->Client(), Qt::LeftButton, {}, from);
    QTest::mouseMove(window->Client(), from + QPoint(-50, 50));
    QTest::mouseMove(window->Client(), to);
    QTest::mouseRelease(window->Client(), Qt::LeftButton, {}, to);
    EXPECT_EQ(game.BallX[1], 400);
    EXPECT_EQ(game.BallY[1], 294.5);
    ASSERT_EQ(shotLog.Moves().size(), 1u);
    EXPECT_EQ(shotLog.Moves()[0].kind, MoveKind::Placement);
    // The rack's place shows the empty cloth now, the new place the ball.
    const QImage shown = Table();
    for (int y = 0; y < 26; ++y)
        for (int x = 0; x < 22; ++x) // ball 2 of the rack begins at 523
            ASSERT_EQ(shown.pixel(500 + x, 194 + y) & 0xFFFFFF,
                      desk.pictures.GreenDesk.Pixel(500 + x, 194 + y));
    EXPECT_NE(shown.pixel(413, 307) & 0xFFFFFF, desk.pictures.GreenDesk.Pixel(413, 307));

    // Onto another ball: it goes back where it was.
    const QPoint onto = origin + QPoint(558, 207); // ball 5
    QTest::mousePress(window->Client(), Qt::LeftButton, {}, to);
    QTest::mouseRelease(window->Client(), Qt::LeftButton, {}, onto);
    EXPECT_EQ(game.BallX[1], 400);
    EXPECT_EQ(shotLog.Moves().size(), 1u);
    // "Again" by its key, after a shot.
    Aim();
    const QImage layout = Table();
    Hit(100);
    ASSERT_NE(game.BallX[0], 120);
    Shortcut(Qt::Key_A, Qt::NoModifier);
    EXPECT_EQ(game.BallX[0], 120);
    EXPECT_EQ(game.BallX[1], 400);
    EXPECT_EQ(Table(), layout);
}

} // namespace
} // namespace pool
