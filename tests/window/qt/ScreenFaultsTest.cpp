// What the table window shows of the match: every status field whole, a
// question box that leaves the balls in view, the aids' setting in its menu
// and the settings file, a hint's aim that the pointer does not take away.
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

#include "appearance/Ini.h"
#include "platform/Desk.h"
#include "platform/Screen.h"
#include "rules/Rounds.h"
#include "rules/RulesPlay.h"
#include "table/AimAids.h"
#include "table/GameState.h"
#include "table/Rack.h"
#include "window/AimAidSetting.h"
#include "window/qt/DeskWindow.h"

namespace pool {
namespace {

class ScreenFaultsTest : public ::testing::Test {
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

    // A match racked as the players dialog would: the table, then the game.
    static void Rack(TableKind table, GameKind kind) {
        game.PlayerAName = "蓝色海豚";
        game.PlayerBName = "晨光灰鹦鹉";
        game.Table = table;
        StartRound();
        StartRulesMatch(kind, 5);
    }
    std::unique_ptr<DeskWindow> window;
};

TEST_F(ScreenFaultsTest, EveryStatusFieldShowsItsWholeText) {
    for (GameKind kind : {GameKind::Points, GameKind::EightBall, GameKind::NineBall})
        for (TableKind table : {TableKind::Classic, TableKind::Real}) {
            Rack(table, kind);
            const QFontMetrics metrics = window->Client()->fontMetrics();
            const std::array<int, 8> edges = DeskClient::StatusFieldEdges(metrics, desk.BottomBar);
            EXPECT_EQ(edges[7], DeskClient::kWidth);
            for (size_t i = 0; i < 7; ++i) {
                const int room = edges[i + 1] - edges[i] - 4;
                EXPECT_GE(room, metrics.horizontalAdvance(QString::fromStdString(desk.BottomBar[i])))
                    << desk.BottomBar[i];
            }
        }
}

TEST_F(ScreenFaultsTest, AQuestionDuringAMatchLeavesTheTableInView) {
    Rack(TableKind::Classic, GameKind::NineBall);
    QRect shown;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        shown = box->frameGeometry();
        box->reject();
    });
    TheScreen().MessageBox("要推杆吗？", "推杆", MessageIcon::Question, MessageButtons::YesNo);
    const QRect table(window->Client()->mapToGlobal(DeskClient::kTableOrigin),
                      QSize(kTableWidth, kTableHeight));
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_GE(shown.top(), table.bottom() - 2) << "the box covers the table";
}

TEST_F(ScreenFaultsTest, TheAidsSettingIsChosenInItsMenuAndKept) {
    Rack(TableKind::Classic, GameKind::EightBall);
    struct Case {
        const char* item;
        AimAidChoice choice;
        int stored;
    } cases[] = {{"aimaidsfull", AimAidChoice::Full, 1},
                 {"aimaidsoff", AimAidChoice::Off, 3},
                 {"aimaidsstandard", AimAidChoice::Standard, 2},
                 {"aimaidsauto", AimAidChoice::Auto, 0}};
    for (const Case& c : cases) {
        window->Action(QString::fromUtf8(c.item))->trigger();
        EXPECT_EQ(CurrentAimAidChoice(), c.choice) << c.item;
        EXPECT_TRUE(window->Action(QString::fromUtf8(c.item))->isChecked()) << c.item;
        EXPECT_EQ(ReadIniNumber(kIniSection, kKeyAimAids, -1), c.stored) << c.item;
        // The setting read back as a new window would.
        SetAimAidChoice(AimAidChoice::Auto);
        EXPECT_EQ(LoadAimAidChoice(), c.choice) << c.item;
    }
}

TEST_F(ScreenFaultsTest, AfterAHintThePointerLeavesTheAimUntilAKeyAims) {
    Rack(TableKind::Classic, GameKind::Points);
    QWidget* client = window->Client();
    const QPoint origin = DeskClient::kTableOrigin;
    const auto moveTo = [&](int x, int y) { QTest::mouseMove(client, origin + QPoint(x, y)); };
    moveTo(400, 100);
    const double aimed = game.AimAngle;
    window->Action(QStringLiteral("hint"))->trigger();
    ASSERT_TRUE(window->AimHeldForHint());
    const double hinted = game.AimAngle = aimed + 10;
    moveTo(300, 350);
    EXPECT_EQ(game.AimAngle, hinted) << "the pointer took the hint's aim away";
    // An arrow key aims again; then the pointer does too.
    QTest::keyClick(client, Qt::Key_Left);
    EXPECT_FALSE(window->AimHeldForHint());
    const double keyed = game.AimAngle;
    moveTo(600, 350);
    EXPECT_NE(game.AimAngle, keyed);
}

} // namespace
} // namespace pool
