// The picture of the cue ball beside the meter: a click or a drag puts the tip
// where the pointer is (on the grid, never past the ring), the keys move it
// and C centres it; on the classic table nothing moves it.
#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

#include "platform/Desk.h"
#include "rules/Rounds.h"
#include "table/GameState.h"
#include "table/Rack.h"
#include "table/TipGrid.h"
#include "window/qt/CueTipPicture.h"
#include "window/qt/DeskWindow.h"

namespace pool {
namespace {

class CueTipPictureTest : public ::testing::Test {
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
        game.Table = TableKind::Real;
        picture = window->Client()->findChild<CueTipPicture*>();
        ASSERT_NE(picture, nullptr);
    }
    void TearDown() override { window.reset(); }

    // The picture's point for a tip `side`, `height` (ball radii).
    QPoint At(double side, double height) const {
        return CueTipPicture::PointOf({side, height}, picture->size()).toPoint();
    }
    void Key(int key) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(QChar(key)).toLower());
        QApplication::sendEvent(window->Client(), &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(QChar(key)).toLower());
        QApplication::sendEvent(window->Client(), &release);
    }

    std::unique_ptr<DeskWindow> window;
    CueTipPicture* picture = nullptr;
};

TEST_F(CueTipPictureTest, SitsBesideTheMeterInsideTheWindow) {
    const QRect place = picture->geometry();
    EXPECT_TRUE(window->Client()->rect().contains(place));
    EXPECT_FALSE(place.intersects(window->RouteLengthBox()->geometry()));
    EXPECT_FALSE(place.intersects(QRect(576, 444, 194, 13))); // the meter
}

TEST_F(CueTipPictureTest, AClickOrADragPutsTheTipWhereThePointerIs) {
    // Below the centre: draw. The picture's pixels are coarser than the grid,
    // so the tip is the grid point nearest the pixel's own tip.
    QTest::mouseClick(picture, Qt::LeftButton, Qt::NoModifier, At(0, -0.4));
    EXPECT_TRUE(IsGridTip(game.Tip));
    EXPECT_EQ(game.Tip.side, 0);
    EXPECT_LE(game.Tip.height, -0.3125);
    // A drag from the right of the centre out past the picture's edge: the tip
    // follows and stops on the ring.
    QTest::mousePress(picture, Qt::LeftButton, Qt::NoModifier, At(0.2, 0));
    EXPECT_GT(game.Tip.side, 0.1);
    EXPECT_EQ(game.Tip.height, 0);
    QTest::mouseMove(picture, At(0.35, 0.35));
    const CueTip dragged = game.Tip;
    EXPECT_GT(dragged.side, 0.25);
    EXPECT_GT(dragged.height, 0.25);
    QTest::mouseMove(picture, At(0.98, 0));
    EXPECT_EQ(game.Tip, GridTip(kTipGridSteps, 0));
    QTest::mouseRelease(picture, Qt::LeftButton, Qt::NoModifier, At(0.98, 0));
    EXPECT_EQ(game.Tip, GridTip(kTipGridSteps, 0));
    // Moving without a button pressed moves nothing.
    QTest::mouseMove(picture, At(0, 0.3));
    EXPECT_EQ(game.Tip, GridTip(kTipGridSteps, 0));
    // A double click centres it.
    QTest::mouseDClick(picture, Qt::LeftButton, Qt::NoModifier, At(0.3, 0.3));
    EXPECT_EQ(game.Tip, CueTip{});
}

TEST_F(CueTipPictureTest, TheLettersMoveTheTipAndCCentresIt) {
    Key(Qt::Key_I);
    Key(Qt::Key_I);
    Key(Qt::Key_L);
    EXPECT_EQ(game.Tip, GridTip(1, 2));
    Key(Qt::Key_K);
    Key(Qt::Key_K);
    Key(Qt::Key_K);
    Key(Qt::Key_J);
    Key(Qt::Key_J);
    EXPECT_EQ(game.Tip, GridTip(-1, -1));
    // With Ctrl the letters stay the menus' (Ctrl+L sets the precision; the tip stays).
    QKeyEvent ctrlL(QEvent::KeyPress, Qt::Key_L, Qt::ControlModifier);
    QApplication::sendEvent(window->Client(), &ctrlL);
    EXPECT_EQ(game.Tip, GridTip(-1, -1));
    Key(Qt::Key_C);
    EXPECT_EQ(game.Tip, CueTip{});
}

TEST_F(CueTipPictureTest, TheClassicTableHasNoTipToMove) {
    game.Table = TableKind::Classic;
    QTest::mouseClick(picture, Qt::LeftButton, Qt::NoModifier, At(0.3, 0));
    Key(Qt::Key_I);
    EXPECT_EQ(game.Tip, CueTip{});
    // And the picture is grey: no red in it.
    const QImage shown = picture->grab().toImage();
    bool red = false;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x) {
            const QColor c = shown.pixelColor(x, y);
            red = red || (c.red() > 150 && c.green() < 80);
        }
    EXPECT_FALSE(red);
    game.Table = TableKind::Real;
    QTest::mouseClick(picture, Qt::LeftButton, Qt::NoModifier, At(0.3, 0));
    EXPECT_NE(game.Tip, CueTip{});
}

} // namespace
} // namespace pool
