#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QMenu>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

#include "platform/Desk.h"
#include "rules/Rounds.h"
#include "table/GameState.h"
#include "table/Rack.h"
#include "window/qt/DeskWindow.h"

namespace pool {
namespace {

class DeskWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        game = GameState{};
        desk = Desk{};
        window = std::make_unique<DeskWindow>();
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    void TearDown() override { window.reset(); }

    // Whether the client shows the surface with its top-left corner at (x, y).
    bool Shows(int x, int y, const Surface& picture) const {
        const QImage shown = window->Client()->grab().toImage();
        for (int py = 0; py < picture.Height(); ++py)
            for (int px = 0; px < picture.Width(); ++px)
                if ((shown.pixel(x + px, y + py) & 0xFFFFFF) != picture.Pixel(px, py))
                    return false;
        return true;
    }

    void ClickFace(int index) {
        QTest::mouseClick(window->Client(), Qt::LeftButton, {}, QPoint(531 + 16, 426 + 20 * index + 9));
    }

    // Chooses an entry of the drop-down list with the mouse, as a player does.
    void ChooseRouteLength(int position) {
        QComboBox* box = window->RouteLengthBox();
        box->setFocus();
        box->showPopup();
        QAbstractItemView* list = box->view();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(list->window()));
        const QModelIndex entry = list->model()->index(position, 0);
        list->scrollTo(entry);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(entry).center());
        QApplication::processEvents();
    }

    std::unique_ptr<DeskWindow> window;
};

TEST_F(DeskWindowTest, PrecisionButtonsAndMenuItemsSetTheStepFacesStatusAndTicks) {
    const DeskPictures& pics = desk.pictures;
    // At start-up low is shown although no step is set before the first rack.
    EXPECT_EQ(game.AimStep, 0);
    EXPECT_EQ(desk.BottomBar[6], "精度：");
    EXPECT_TRUE(window->Action("lowaim")->isChecked());
    EXPECT_TRUE(Shows(531, 466, pics.L[kFacePressed]));
    EXPECT_TRUE(Shows(531, 426, pics.H[kFaceRaised]));

    struct Step {
        const char* how;
        std::function<void()> act;
        double step;
        int pressed; // 0 H, 1 M, 2 L
        const char* status;
    };
    const Step steps[] = {
        {"click H", [&] { ClickFace(0); }, 0.2, 0, "精度：高"},
        {"click M", [&] { ClickFace(1); }, 1.0, 1, "精度：中"},
        {"click L", [&] { ClickFace(2); }, 3.0, 2, "精度：低"},
        {"menu high", [&] { window->Action("highaim")->trigger(); }, 0.2, 0, "精度：高"},
        {"menu high again", [&] { window->Action("highaim")->trigger(); }, 0.2, 0, "精度：高"},
        {"menu middle", [&] { window->Action("middleaim")->trigger(); }, 1.0, 1, "精度：中"},
        {"menu low", [&] { window->Action("lowaim")->trigger(); }, 3.0, 2, "精度：低"},
        {"Ctrl+H", [&] { QTest::keyClick(window.get(), Qt::Key_H, Qt::ControlModifier); }, 0.2, 0,
         "精度：高"},
        {"Ctrl+M", [&] { QTest::keyClick(window.get(), Qt::Key_M, Qt::ControlModifier); }, 1.0, 1,
         "精度：中"},
        {"Ctrl+L", [&] { QTest::keyClick(window.get(), Qt::Key_L, Qt::ControlModifier); }, 3.0, 2,
         "精度：低"},
    };
    const char* items[3] = {"highaim", "middleaim", "lowaim"};
    for (const Step& s : steps) {
        s.act();
        QApplication::processEvents();
        EXPECT_EQ(game.AimStep, s.step) << s.how;
        EXPECT_EQ(desk.BottomBar[6], s.status) << s.how;
        const int faces[3] = {desk.Image25, desk.Image26, desk.Image27};
        for (int k = 0; k < 3; ++k) {
            const bool chosen = k == s.pressed;
            EXPECT_EQ(faces[k], chosen ? kFacePressed : kFaceRaised) << s.how << " face " << k;
            EXPECT_EQ(window->Action(items[k])->isChecked(), chosen) << s.how << " " << items[k];
        }
        // What the window shows follows the model.
        EXPECT_TRUE(Shows(531, 426, pics.H[desk.Image25])) << s.how;
        EXPECT_TRUE(Shows(531, 446, pics.M[desk.Image26])) << s.how;
        EXPECT_TRUE(Shows(531, 466, pics.L[desk.Image27])) << s.how;
    }
}

TEST_F(DeskWindowTest, RouteLengthBoxSetsTheLengthAndHandsTheFocusBackToTheTable) {
    QComboBox* box = window->RouteLengthBox();
    EXPECT_EQ(box->geometry(), QRect(654, 468, 80, 20));
    EXPECT_EQ(box->currentText(), QStringLiteral("默认=363"));
    const QStringList entries = {"默认=363", "62",  "120", "240",  "450",  "550", "650",
                                 "750",      "850", "950", "1050", "1250", "1500"};
    ASSERT_EQ(box->count(), entries.size());
    for (int i = 0; i < box->count(); ++i)
        EXPECT_EQ(box->itemText(i), entries[i]);

    const std::pair<int, double> choices[] = {{0, 323}, {1, 62}, {12, 1500}, {0, 323}};
    for (auto [position, length] : choices) {
        ChooseRouteLength(position);
        EXPECT_EQ(game.AimLineLength, length) << position;
        EXPECT_EQ(box->currentIndex(), position);
        EXPECT_TRUE(window->Client()->hasFocus()) << "focus after choosing " << position;
    }

    // A new rack puts the length back to 360, and the box shows it (in an
    // entry of its own, which choosing again leaves at 360); a length the
    // entries name selects its entry, and the extra one goes.
    ChooseRouteLength(1);
    game.PlayerAName = "甲";
    game.PlayerBName = "乙";
    StartRound();
    EXPECT_EQ(game.AimLineLength, 360);
    EXPECT_EQ(box->currentText(), QStringLiteral("360"));
    ChooseRouteLength(box->count() - 1);
    EXPECT_EQ(game.AimLineLength, 360);
    game.AimLineLength = 1050;
    window->RepaintArea(RepaintArea::Everything);
    EXPECT_EQ(box->currentText(), QStringLiteral("1050"));
    EXPECT_EQ(box->count(), entries.size());
}

TEST_F(DeskWindowTest, MenusHaveTheirCaptionsShortcutsStatesAndSeparators) {
    // Each menu's entries in order; "-" is a separator.
    struct Entry {
        const char* name;
        const char* caption;
        const char* shortcut;
        bool enabled;
        bool ticked;
    };
    struct Menu {
        const char* name;
        const char* caption;
        std::vector<Entry> entries;
    };
    const Entry separator{"-", "", "", true, false};
    const std::vector<Menu> menus = {
        {"rtvfr",
         "单机游戏(&B)",
         {{"newgame", "新游戏(&N)", "Ctrl+N", true, false},
          {"practice", "练习模式(&P)", "Ctrl+P", true, false},
          {"practiceagain", "再练一次(&A)", "A", false, false},
          separator,
          {"openoldgame", "载入以前游戏进度(&O)", "Ctrl+O", true, false},
          separator,
          {"savegame", "存储当前游戏进度(&S)", "Ctrl+S", true, false},
          separator,
          {"quit", "退出(&Q)", "Ctrl+Q", false, false}}},
        {"netselelc",
         "网络游戏(&N)",
         {{"lineopen", "开始新连线游戏(&L)", "Ctrl+F2", true, false},
          {"onlineplay", "网上对局(&W)", "", true, false},
          {"closelink", "断开网络连接(&C)", "", true, false},
          separator,
          {"ipseek", "查看本机IP地址(&I)", "", true, false}}},
        {"contrltool",
         "控制器(&C)",
         {{"closeline", "禁止设置路线器(&L)", "", false, false},
          {"scoreadd", "关闭计分器(&C)", "", false, false},
          separator,
          {"highaim", "瞄准精确度 [高]", "Ctrl+H", true, false},
          {"middleaim", "瞄准精确度 [中]", "Ctrl+M", true, false},
          {"lowaim", "瞄准精确度 [低]", "Ctrl+L", true, true},
          separator,
          {"aimaids", "辅助线(&A)", "", true, false},
          {"hint", "提示(&T)", "Ctrl+T", true, false},
          separator,
          {"undoshot", "撤销上一杆(&Z)", "Ctrl+Z", false, false},
          {"redoshot", "重做一杆(&Y)", "Ctrl+Y", false, false},
          separator,
          {"replayshot", "回放上一杆(&R)", "Ctrl+R", false, false},
          {"replayhalf", "半速回放上一杆", "Ctrl+Shift+R", false, false},
          {"replaymatch", "回放整场比赛(&M)", "Ctrl+E", false, false},
          {"replaypause", "暂停/继续回放", "Space", false, false},
          {"replaynext", "回放下一杆", "N", false, false},
          {"replayfast", "快进回放", "F", false, false},
          {"replaystop", "结束回放", "Esc", false, false},
          separator,
          {"sound", "声音", "", true, true}}},
        {"setupface",
         "外观设置(&S)",
         {{"skinsetup", "选择外观 (Skin Setup)", "", true, false},
          separator,
          {"desinge", "我的 SKIN 设计器", "", true, false},
          {"downskin", "下载更多的 SKIN", "", true, false}}},
        {"help", "帮助(&H)", {{"aboutgame", "联机帮助(&G)", "", true, false}}},
    };
    const QList<QMenu*> top = window->TopMenus();
    ASSERT_EQ(top.size(), static_cast<qsizetype>(menus.size()));
    for (size_t m = 0; m < menus.size(); ++m) {
        EXPECT_EQ(top[m]->title(), QString::fromUtf8(menus[m].caption));
        EXPECT_EQ(window->Action(QString::fromUtf8(menus[m].name)), top[m]->menuAction());
        const QList<QAction*> actions = top[m]->actions();
        ASSERT_EQ(actions.size(), static_cast<qsizetype>(menus[m].entries.size())) << menus[m].name;
        for (qsizetype i = 0; i < actions.size(); ++i) {
            const Entry& e = menus[m].entries[i];
            QAction* a = actions[i];
            if (std::string(e.name) == "-") {
                EXPECT_TRUE(a->isSeparator()) << menus[m].name << " entry " << i;
                continue;
            }
            EXPECT_EQ(a, window->Action(QString::fromUtf8(e.name))) << e.name;
            EXPECT_EQ(a->text(), QString::fromUtf8(e.caption)) << e.name;
            EXPECT_EQ(a->shortcut(), QKeySequence(QString::fromUtf8(e.shortcut))) << e.name;
            EXPECT_EQ(a->isEnabled(), e.enabled) << e.name;
            EXPECT_EQ(a->isChecked(), e.ticked) << e.name;
        }
    }
}

TEST_F(DeskWindowTest, ClientShowsTheEmptyTableAndTheScorePanelInPlace) {
    // Every control of the layout lies inside the client.
    const QRect client = window->Client()->rect();
    EXPECT_TRUE(client.contains(QRect(2, 1, 772, 415)));
    EXPECT_TRUE(client.contains(QRect(654, 468, 80, 20)));
    EXPECT_TRUE(client.contains(QRect(707, 497, 60, 18)));
    EXPECT_TRUE(client.contains(QRect(576, 444, 194, 13)));
    // The window starts fitted to the client and may grow from there.
    EXPECT_EQ(window->size(), window->minimumSize());
    EXPECT_GT(window->maximumSize().width(), window->width());

    const DeskPictures& pics = desk.pictures;
    EXPECT_TRUE(Shows(2, 1, pics.GreenDesk));
    EXPECT_TRUE(Shows(576, 444, pics.Picture3));
    const int lefts[5][2] = {{263, 283}, {308, 328}, {354, 373}, {399, 418}, {443, 463}};
    desk.ScoreA1[2] = 1;
    desk.ScoreB2[4] = 7;
    window->Client()->repaint();
    for (int k = 0; k < 5; ++k) {
        EXPECT_TRUE(Shows(lefts[k][0], 424, pics.Num[k == 2 ? 1 : 0])) << k;
        EXPECT_TRUE(Shows(lefts[k][1], 424, pics.Num[0])) << k;
        EXPECT_TRUE(Shows(lefts[k][0], 457, pics.Num[0])) << k;
        EXPECT_TRUE(Shows(lefts[k][1], 457, pics.Num[k == 4 ? 7 : 0])) << k;
    }
}

// A larger window keeps the table at its own pixels in the middle of the
// room, the window's colour around it; the pointer still meets the table
// where it is drawn; back at the start the window fits the table again.
TEST_F(DeskWindowTest, AnEnlargedWindowCentresTheTableAtItsOwnPixels) {
    const QSize fitted = window->size();
    const QPoint place = window->Client()->pos();
    const QSize clientSize = window->Client()->size();
    window->resize(fitted + QSize(300, 201));
    QApplication::processEvents();
    EXPECT_EQ(window->Client()->size(), clientSize);
    EXPECT_EQ(window->Client()->pos(), place + QPoint(150, 100));
    EXPECT_TRUE(Shows(2, 1, desk.pictures.GreenDesk));
    const QImage shown = window->grab().toImage();
    // The window's colour: the settings' grey unless they say otherwise.
    for (const QPoint& at : {place + QPoint(5, 5), place + QPoint(150 + clientSize.width() + 20, 300)})
        EXPECT_EQ(shown.pixel(at) & 0xFFFFFF, qRgb(192, 192, 192) & 0xFFFFFF) << at.x() << "," << at.y();

    // A press on the table, in the table's own pixels.
    double pressedX = -1, pressedY = -1;
    QObject::connect(window->Client(), &DeskClient::tablePressed, [&](double x, double y) {
        pressedX = x;
        pressedY = y;
    });
    QTest::mousePress(window->Client(), Qt::LeftButton, {}, DeskClient::kTableOrigin + QPoint(100, 50));
    QTest::mouseRelease(window->Client(), Qt::LeftButton, {}, DeskClient::kTableOrigin + QPoint(100, 50));
    EXPECT_EQ(pressedX, 100);
    EXPECT_EQ(pressedY, 50);

    // Smaller than the table is not allowed.
    window->resize(fitted - QSize(100, 100));
    QApplication::processEvents();
    EXPECT_EQ(window->size(), fitted);
    EXPECT_EQ(window->Client()->pos(), place);
}

TEST_F(DeskWindowTest, AHintMarksItsStrengthOnTheMeterWhileItIsFilled) {
    const DeskPictures& pics = desk.pictures;
    const QColor red(220, 0, 0);
    for (const int filled : {0, 40, 120}) {
        // The meter filled so far, as its steps draw it.
        BitBlt(desk.pictures.Picture2, 0, 0, 194, 13, pics.Picture3, 0, 0, RasterOp::SrcCopy);
        BitBlt(desk.pictures.Picture2, 0, 0, filled, 13, pics.Picture1, 0, 0, RasterOp::SrcCopy);
        desk.StrengthHint = 60;
        window->Client()->repaint();
        const QImage shown = window->Client()->grab().toImage();
        // A red notch across the bar at the hint's strength, arrows above and below.
        for (int y : {441, 444, 450, 456, 459})
            EXPECT_EQ(shown.pixelColor(576 + 60, y), red) << filled << " at y " << y;
        // The rest of the bar is the meter as it is.
        for (int x : {0, 30, 59, 61, 100, 193})
            EXPECT_EQ(shown.pixel(576 + x, 450) & 0xFFFFFF, pics.Picture2.Pixel(x, 6))
                << filled << " at x " << x;
    }
    // No hint: the bar alone.
    desk.StrengthHint = -1;
    window->Client()->repaint();
    EXPECT_TRUE(Shows(576, 444, pics.Picture2));
}

} // namespace
} // namespace pool
