#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>

#include "appearance/MenuBar.h"
#include "appearance/Messages.h"
#include "appearance/NeoCaption.h"
#include "appearance/qt/QtNcPlatform.h"
#include "appearance/qt/QtNcWindow.h"
#include "platform/Desk.h"
#include "table/GameState.h"
#include "window/qt/DeskWindow.h"

namespace pool {
namespace {

class CaptionWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        game = GameState{};
        desk = Desk{};
        window = std::make_unique<DeskWindow>();
        window->move(40, 30);
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    void TearDown() override { window.reset(); }

    QPoint ClientPlace() const { return window->Client()->pos(); }

    // A double click on the painted caption, as the caption's band reports it.
    void DoubleClickCaption() const {
        const QPoint onCaption = window->mapToGlobal(QPoint(400, 16));
        SendMessage(window->CaptionWindow()->hwnd(), WM_NCLBUTTONDBLCLK, HTCAPTION,
                    MakeLParam(onCaption.x(), onCaption.y()));
    }

    std::unique_ptr<DeskWindow> window;
};

TEST_F(CaptionWindowTest, FramedAtStartAndDetachGivesTheStandardCaptionBack) {
    ASSERT_TRUE(CaptionPainter);
    QtNcWindow* nc = window->CaptionWindow();
    EXPECT_TRUE(nc->OwnFrame());
    EXPECT_TRUE(window->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_FALSE(window->StandardMenuBar()->isVisible());
    EXPECT_EQ(ClientPlace(), QPoint(10, 48));
    EXPECT_EQ(window->size(), QSize(798, 578));
    // The band shows the caption picture's left piece.
    QTest::qWait(50);
    const QImage shown = window->grab().toImage();
    for (int x : {0, 45, 89})
        EXPECT_EQ(shown.pixel(x, 2) & 0xFFFFFF, desk.pictures.PicCaption.Pixel(x, 2)) << x;
    // Shortcuts of the hidden menu bar still reach their entries.
    EXPECT_TRUE(window->actions().contains(window->Action("newgame")));

    const QPoint place = window->pos();
    CaptionPainter->Detach();
    EXPECT_FALSE(nc->OwnFrame());
    EXPECT_FALSE(window->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(window->isVisible()) << "shown again after the flags changed";
    EXPECT_EQ(window->pos(), place);
    EXPECT_TRUE(window->StandardMenuBar()->isVisible());
    EXPECT_EQ(ClientPlace(), QPoint(0, window->StandardMenuBar()->sizeHint().height()));
    EXPECT_FALSE(window->actions().contains(window->Action("newgame")));

    AttachBuiltIn(*nc, *CaptionPainter);
    EXPECT_TRUE(nc->OwnFrame());
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(ClientPlace(), QPoint(10, 48));
    EXPECT_FALSE(window->StandardMenuBar()->isVisible());
}

// The painted caption maximises the window on a double click and gives the
// fitted size back on the next; the table stays at its pixels in the middle.
TEST_F(CaptionWindowTest, ADoubleClickOnTheCaptionMaximisesAndRestores) {
    const QSize fitted = window->size();
    DoubleClickCaption();
    QTRY_VERIFY_WITH_TIMEOUT(window->isMaximized(), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(window->width() > fitted.width(), 10000);
    const QRect client = window->Client()->geometry();
    const int roomLeft = 10, roomRight = window->width() - 10;
    EXPECT_LE(std::abs((client.left() - roomLeft) - (roomRight - client.right() - 1)), 1);
    EXPECT_EQ(client.size(), QSize(DeskClient::kWidth, DeskClient::kHeight));

    DoubleClickCaption();
    QTRY_VERIFY_WITH_TIMEOUT(!window->isMaximized(), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(window->size(), fitted, 10000);
    EXPECT_EQ(ClientPlace(), QPoint(10, 48));
}

TEST_F(CaptionWindowTest, PopupEntriesAreDrawnByTheMenuBar) {
    cMenuBar* bar = CaptionPainter->MenuBar();
    ASSERT_NE(bar, nullptr);
    QTest::qWait(50); // the first paint lays out the bar
    ASSERT_EQ(bar->ItemCount(), 5);
    QMenu* seen = nullptr;
    QString firstText;
    QImage picture;
    QTimer::singleShot(200, [&]() {
        seen = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (seen) {
            firstText = seen->actions().at(0)->text();
            picture = seen->grab().toImage();
            seen->close();
        }
    });
    bar->OpenItem(3); // the precision menu
    ASSERT_NE(seen, nullptr);
    EXPECT_EQ(seen->objectName(), "contrltool");
    EXPECT_EQ(OwnerDrawData(firstText), 1) << "the entry carries its number while the bar draws it";
    // Inside the 3-pixel frame, the first entry's background is the menu background.
    EXPECT_EQ(picture.pixel(5, 5) & 0xFFFFFF, 0xC0C0C0u);
    // The raised frame: light outside, white inside, black and grey at the far sides.
    EXPECT_EQ(picture.pixel(0, 40) & 0xFFFFFF, 0xC0C0C0u);
    EXPECT_EQ(picture.pixel(1, 40) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(picture.pixel(picture.width() - 1, 40) & 0xFFFFFF, 0u);
    EXPECT_EQ(picture.pixel(picture.width() - 2, 40) & 0xFFFFFF, 0x808080u);
    EXPECT_EQ(picture.pixel(40, picture.height() - 1) & 0xFFFFFF, 0u);
    // Afterwards the entries are Qt's own again.
    EXPECT_EQ(window->Action("closeline")->text(), QStringLiteral("禁止设置路线器(&L)"));
    EXPECT_EQ(window->Action("highaim")->text(), QStringLiteral("瞄准精确度 [高]"));
    EXPECT_EQ(window->Action("highaim")->shortcut(), QKeySequence(QStringLiteral("Ctrl+H")));
    EXPECT_EQ(seen->style(), QApplication::style());
}

TEST_F(CaptionWindowTest, PopupOpenedAwayFromTheMouseStartsOnItsFirstEntry) {
    // As after Alt+B: no button down, the pointer away from the bar item, so
    // Enter runs the first entry at once.
    cMenuBar* bar = CaptionPainter->MenuBar();
    ASSERT_NE(bar, nullptr);
    QTest::qWait(50);
    QCursor::setPos(window->geometry().bottomRight() + QPoint(40, 40));
    QString active;
    QTimer::singleShot(200, [&]() {
        if (auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            active = popup->activeAction() ? popup->activeAction()->objectName() : QStringLiteral("none");
            popup->close();
        }
    });
    bar->OpenItem(1);
    EXPECT_EQ(active, QStringLiteral("newgame"));
}

TEST(QtTextTest, MeasuresAndDrawsInTheFont) {
    QtNcPlatform& platform = QtNcPlatform::Install();
    const LogFont font{"宋体", -12, 400};
    const TextSize plain = platform.MeasureText(font, "AB", DT_SINGLELINE | DT_NOPREFIX);
    const TextSize prefixed = platform.MeasureText(font, "A&B", DT_SINGLELINE);
    EXPECT_GT(plain.cx, 0);
    EXPECT_EQ(prefixed.cx, plain.cx) << "\"&\" takes no room";
    EXPECT_GT(platform.MeasureText(font, "A&B", DT_SINGLELINE | DT_NOPREFIX).cx, plain.cx);

    Surface s(120, 30, 0xFF000000u);
    platform.DrawText(s, font, "蓝鲸碧波—桌面台球", {10, 5, 60, 25}, Rgb(255, 0, 0),
                      DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
    int inside = 0, outside = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 120; ++x)
            if (s.Pixel(x, y) != 0)
                (x >= 10 && x < 60 && y >= 5 && y < 25 ? inside : outside) += 1;
    EXPECT_GT(inside, 20);
    EXPECT_EQ(outside, 0) << "the text stays in its rectangle";
}

} // namespace
} // namespace pool
