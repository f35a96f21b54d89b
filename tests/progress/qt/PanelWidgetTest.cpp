/*
 * Drives the real progress dialog with simulated clicks and keys, in its new-match, store and load
 * modes. OpenPanel shows or reuses the one dialog, OpenedPanel returns it or null once it has
 * closed, and the tests follow the effects into the panel's model, the global game and the files
 * in the Score folder. Questions to the user go to a recording screen, whose answers have to be
 * set before the action that asks. After a dialog closes, tests that continue with another one
 * usually process events first, so that the deferred deletion can take place.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QSignalSpy>
#include <QTest>

#include "assets/DeskPictures.h"
#include "platform/Desk.h"
#include "progress/PanelModel.h"
#include "progress/qt/Panel.h"
#include "rules/Rounds.h"
#include "table/GameState.h"
#include "table/Rack.h"
#include "tests/progress/ProgressTestSupport.h"
#include "tests/support/RecordingScreen.h"

namespace pool {
namespace {

// Members are destroyed after TearDown has run, so a dialog left open by a failed test is still
// closed while the temporary folder and the recording screen exist.
class PanelWidgetTest : public ::testing::Test {
  protected:
    void SetUp() override {
        game = GameState{};
        desk = Desk{};
        LoadDeskPictures(desk);
    }
    void TearDown() override {
        // A test may end with the dialog closed already, in which case OpenedPanel gives null and
        // there is nothing to close.
        if (Panel* panel = OpenedPanel())
            panel->close();
        QApplication::processEvents(); // the closed dialog is deleted later
    }
    // Puts a first round on the table without going through the dialog, for tests that need a
    // match to store or to interrupt.
    void StartMatch() {
        game.RoundNo = 0;
        game.PlayerAName = "甲";
        game.PlayerBName = "乙";
        StartRound();
    }
    // Returns nothing because the ASSERT macros need a void function. A failed ASSERT leaves only
    // this helper, and the calling test carries on.
    static void ClickEntry(Panel* panel, const QString& text) {
        const QList<QListWidgetItem*> found = panel->List1()->findItems(text, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << text.toStdString();
        const QRect place = panel->List1()->visualItemRect(found[0]);
        // The click goes to the viewport, since that is the widget whose coordinates
        // visualItemRect uses and which receives the list's mouse events.
        QTest::mouseClick(panel->List1()->viewport(), Qt::LeftButton, {}, place.center());
    }
    static QStringList Entries(Panel* panel) {
        QStringList entries;
        for (int i = 0; i < panel->List1()->count(); ++i)
            entries << panel->List1()->item(i)->text();
        // Sorting makes the comparison independent of the order in which the folder's files were
        // listed.
        entries.sort();
        return entries;
    }

    test::TempProgramFolder folder;
    test::RecordingScreen screen;
};

TEST_F(PanelWidgetTest, TheMatchBoxesChooseTheTableTheGameAndTheRace) {
    OpenPanel(nullptr, kPanelNewMatch);
    Panel* panel = OpenedPanel();
    ASSERT_NE(panel, nullptr);
    QComboBox* boxes[3] = {panel->TableBox(), panel->GameBox(), panel->RaceBox()};
    const QStringList firsts = {"经典球台", "积分赛", "抢1局"};
    const int counts[3] = {2, 3, 15};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(boxes[i]->count(), counts[i]);
        EXPECT_EQ(boxes[i]->itemText(0), firsts[i]);
        // Between the second name and the progress name, inside the dialog.
        EXPECT_GE(boxes[i]->geometry().top(), panel->Text2()->geometry().bottom());
        EXPECT_LT(boxes[i]->geometry().bottom(), panel->Text3()->geometry().top());
        EXPECT_LE(boxes[i]->geometry().right(), panel->Command1()->geometry().left());
    }
    // The defaults: the points game on the classic table, no race to choose.
    EXPECT_EQ(panel->TableBox()->currentText(), QStringLiteral("经典球台"));
    EXPECT_EQ(panel->GameBox()->currentText(), QStringLiteral("积分赛"));
    EXPECT_EQ(panel->RaceBox()->currentText(), QStringLiteral("抢5局"));
    EXPECT_FALSE(panel->RaceBox()->isEnabled());

    // The signal is emitted by hand because activated reports a user's choice and setCurrentIndex
    // does not send it. Emitting leaves the box's own index alone, so the texts checked below show
    // that the panel updates its boxes from the model.
    emit panel->GameBox()->activated(2);
    EXPECT_TRUE(panel->RaceBox()->isEnabled());
    // The list starts at a race to 1, so index 8 stands for a race to 9.
    emit panel->RaceBox()->activated(8);
    emit panel->TableBox()->activated(1);
    EXPECT_EQ(panel->Model().Choice, (MatchChoice{TableKind::Real, GameKind::NineBall, 9}));
    EXPECT_EQ(panel->GameBox()->currentText(), QStringLiteral("九球"));
    EXPECT_EQ(panel->RaceBox()->currentText(), QStringLiteral("抢9局"));
    // Only OK carries the choice from the panel's model into the game; the checks before this
    // click look at the model alone.
    QTest::mouseClick(panel->Command1(), Qt::LeftButton);
    EXPECT_EQ(game.Game, GameKind::NineBall);
    EXPECT_EQ(game.Table, TableKind::Real);
    EXPECT_EQ(game.Rules.RaceTo, 9);

    // Storing shows the match's choice, greyed.
    OpenPanel(nullptr, kPanelStore);
    panel = OpenedPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->GameBox()->currentText(), QStringLiteral("九球"));
    EXPECT_FALSE(panel->TableBox()->isEnabled());
    EXPECT_FALSE(panel->GameBox()->isEnabled());
    EXPECT_FALSE(panel->RaceBox()->isEnabled());
}

// Compares the layout with fixed pixel values, so moving or resizing any listed control means
// changing the tables here as well.
TEST_F(PanelWidgetTest, EveryControlAtItsPlaceWithItsText) {
    OpenPanel(nullptr, kPanelNewMatch);
    Panel* panel = OpenedPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->windowTitle(), QStringLiteral("新游戏-请输入双方用户名"));
    EXPECT_EQ(panel->frameGeometry().size(), QSize(422, 221));
    // Equal minimum and maximum sizes mean that the user cannot resize the dialog.
    EXPECT_EQ(panel->minimumSize(), panel->maximumSize());
    EXPECT_FALSE(panel->isModal());
    const Qt::WindowFlags flags = panel->windowFlags();
    EXPECT_TRUE(flags & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);

    const struct {
        QWidget* widget;
        QRect place;
    } places[] = {
        {panel->Text1(), {78, 13, 130, 21}},     {panel->Text2(), {78, 42, 130, 21}},
        {panel->Text3(), {71, 87, 195, 21}},     {panel->List1(), {78, 108, 188, 100}},
        {panel->Command1(), {326, 14, 83, 26}},  {panel->Command2(), {326, 57, 83, 26}},
        {panel->Command3(), {326, 138, 83, 26}},
    };
    // The object name is printed on failure because the loop would otherwise not tell which
    // control is out of place.
    for (const auto& p : places)
        EXPECT_EQ(p.widget->geometry(), p.place) << p.widget->objectName().toStdString();
    const QString labels[3] = {
        "球员一：",
        "球员二：",
        "进度名：",
    };
    const QPoint labelPlaces[3] = {{17, 18}, {17, 47}, {18, 92}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(panel->Label1(i)->text(), labels[i]);
        EXPECT_EQ(panel->Label1(i)->pos(), labelPlaces[i]);
        // Label positions are exact, but widths depend on the font, so the check only asks that
        // the text is not cut off.
        EXPECT_GE(panel->Label1(i)->width(), panel->Label1(i)->fontMetrics().horizontalAdvance(labels[i]));
    }
    EXPECT_EQ(panel->Text1()->text(), QStringLiteral("蓝色海豚"));
    EXPECT_EQ(panel->Text2()->text(), QStringLiteral("晨光灰鹦鹉"));
    EXPECT_EQ(panel->Text3()->text(), QStringLiteral("Ball_Game"));
    // maxLength counts UTF-16 units rather than bytes, so the five characters of the second
    // default name fit in 6.
    EXPECT_EQ(panel->Text1()->maxLength(), 6);
    EXPECT_EQ(panel->Text2()->maxLength(), 6);
    EXPECT_EQ(panel->Text3()->maxLength(), 20);
    EXPECT_EQ(panel->Command1()->text(), QStringLiteral("确定"));
    EXPECT_EQ(panel->Command2()->text(), QStringLiteral("取消"));
    EXPECT_EQ(panel->Command3()->text(), QStringLiteral("删除进度"));
    // The list is empty because the fixture's Score folder starts without files.
    EXPECT_EQ(panel->List1()->count(), 0);
    // A new match disables the progress controls.
    EXPECT_TRUE(panel->Text1()->isEnabled());
    EXPECT_FALSE(panel->Text3()->isEnabled());
    EXPECT_FALSE(panel->List1()->isEnabled());
    EXPECT_FALSE(panel->Command3()->isEnabled());
}

TEST_F(PanelWidgetTest, TextBoxesKeepQuotesOutOfNamesAndPointsOutOfTheProgressName) {
    OpenPanel(nullptr, kPanelNewMatch);
    Panel* panel = OpenedPanel();
    ASSERT_NE(panel, nullptr);
    panel->Text1()->clear();
    // Typing sends one character at a time, while the insert below delivers a whole string at
    // once, as a paste would; quotes have to be dropped on both routes.
    QTest::keyClicks(panel->Text1(), QStringLiteral("a\"b"));
    EXPECT_EQ(panel->Text1()->text(), QStringLiteral("ab"));
    panel->Text2()->clear();
    panel->Text2()->insert(QStringLiteral("\"小\"明\""));
    EXPECT_EQ(panel->Text2()->text(), QStringLiteral("小明"));
    // The box already holds two characters, so only four of the seven digits fit under the limit
    // of 6.
    QTest::keyClicks(panel->Text2(), QStringLiteral("1234567"));
    EXPECT_EQ(panel->Text2()->text(), QStringLiteral("小明1234"));
    // The model has to follow each edit at once, not just when a button is pressed.
    EXPECT_EQ(panel->Model().Text2, "小明1234");

    // Text3 stays disabled in a dialog that a new match opened: a fresh one.
    panel->close();
    QApplication::processEvents();
    OpenPanel(nullptr, kPanelLoad);
    panel = OpenedPanel();
    ASSERT_NE(panel, nullptr);
    panel->Text3()->clear();
    QTest::keyClicks(panel->Text3(), QStringLiteral("a.b.c"));
    // The keypad's point arrives with a modifier and is sent separately; of the three points typed
    // in all, none may remain.
    QTest::keyClick(panel->Text3(), Qt::Key_Period, Qt::KeypadModifier);
    EXPECT_EQ(panel->Text3()->text(), QStringLiteral("abc"));
    EXPECT_EQ(panel->Model().Text3, "abc");
}

TEST_F(PanelWidgetTest, ReopenedWhileOpenIsTheSameDialogAndAfterClosingAFreshOne) {
    StartMatch();
    // One byte of content is enough: the list is built from file names, and a file that is no
    // valid progress still appears.
    test::WriteBytes(ScoreFolder() / "一.Gsv", "x");
    screen.answers = {MessageAnswer::Yes};
    OpenPanel(nullptr, kPanelNewMatch);
    Panel* first = OpenedPanel();
    ASSERT_NE(first, nullptr);
    first->Text1()->setText(QStringLiteral("小明"));

    // Added while the dialog is open, so finding it in the list below proves that opening again
    // refills the list.
    test::WriteBytes(ScoreFolder() / "二.Gsv", "x");
    OpenPanel(nullptr, kPanelStore);
    // Reopening changes the mode of the existing dialog instead of creating a second one, which is
    // why the disabled Text3 carries over.
    EXPECT_EQ(OpenedPanel(), first);
    EXPECT_EQ(first->windowTitle(), QStringLiteral("存储进度"));
    // Storing shows the players of the match on the table, not a name typed
    // for a new match.
    EXPECT_EQ(first->Text1()->text(), QString::fromStdString(game.PlayerAName));
    EXPECT_FALSE(first->Text1()->isEnabled());
    EXPECT_FALSE(first->Text3()->isEnabled()); // from the new-match entry
    EXPECT_EQ(Entries(first), (QStringList{"一", "二"}));

    QTest::mouseClick(first->Command2(), Qt::LeftButton);
    EXPECT_EQ(OpenedPanel(), nullptr);
    QApplication::processEvents();
    OpenPanel(nullptr, kPanelLoad);
    Panel* second = OpenedPanel();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->Text1()->text(), QString::fromStdString(game.PlayerAName));
    // A new dialog may be given the old one's address, so the enabled Text3, not a pointer
    // comparison, shows that this one is fresh.
    EXPECT_TRUE(second->Text3()->isEnabled());
    EXPECT_EQ(second->windowTitle(), QStringLiteral("载入以前游戏进度"));

    // The close box is a Cancel.
    second->close();
    EXPECT_EQ(OpenedPanel(), nullptr);
    // Reading the model after close works here because the dialog is deleted later and no events
    // have been processed since.
    EXPECT_FALSE(second->Model().shown);
}

// Follows one progress through its life: a refused overwrite, storing under a free name, selection
// in the list and deletion.
TEST_F(PanelWidgetTest, StoreWithReplaceQuestionThenDeleteFromTheList) {
    StartMatch();
    test::WriteBytes(ScoreFolder() / "Ball_Game.Gsv", "old");
    OpenPanel(nullptr, kPanelStore);
    Panel* panel = OpenedPanel();
    ASSERT_NE(panel, nullptr);
    // Answering No must leave both things alone: the dialog stays open for another name and the
    // file keeps its old bytes.
    screen.answers = {MessageAnswer::No};
    QTest::mouseClick(panel->Command1(), Qt::LeftButton);
    EXPECT_EQ(OpenedPanel(), panel);
    EXPECT_EQ(test::ReadBytes(ScoreFolder() / "Ball_Game.Gsv"), "old");

    // No file has this name yet, so storing goes through without another answer. setText sends
    // textChanged but not textEdited, so the panel cannot depend on the latter alone.
    panel->Text3()->setText(QStringLiteral("周末"));
    QTest::mouseClick(panel->Command1(), Qt::LeftButton);
    EXPECT_EQ(OpenedPanel(), nullptr);
    EXPECT_TRUE(std::filesystem::exists(ScoreFolder() / "周末.Gsv"));
    QApplication::processEvents();

    OpenPanel(nullptr, kPanelLoad);
    panel = OpenedPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(Entries(panel), (QStringList{"Ball_Game", "周末"}));
    ClickEntry(panel, QStringLiteral("周末"));
    // Clicking an entry copies its name into the progress name box, and that gives the delete
    // button its target.
    EXPECT_EQ(panel->Text3()->text(), QStringLiteral("周末"));
    screen.answers = {MessageAnswer::Yes};
    QTest::mouseClick(panel->Command3(), Qt::LeftButton);
    EXPECT_EQ(Entries(panel), (QStringList{"Ball_Game"}));
    // Deleting removes the file and the list entry but leaves the name in the box and the dialog
    // open.
    EXPECT_EQ(panel->Text3()->text(), QStringLiteral("周末"));
    EXPECT_EQ(OpenedPanel(), panel);
    EXPECT_FALSE(std::filesystem::exists(ScoreFolder() / "周末.Gsv"));
}

TEST_F(PanelWidgetTest, NewMatchFromTheDialogRacksAndCloses) {
    OpenPanel(nullptr, kPanelNewMatch);
    Panel* panel = OpenedPanel();
    ASSERT_NE(panel, nullptr);
    // Two spaces count as no name: the dialog stays open with one message, and after a proper name
    // the same button starts the match.
    panel->Text1()->setText(QStringLiteral("  "));
    QTest::mouseClick(panel->Command1(), Qt::LeftButton);
    EXPECT_EQ(OpenedPanel(), panel);
    ASSERT_EQ(screen.messages.size(), 1u);
    EXPECT_EQ(screen.messages[0].text, "您必须输入用户名称。");
    panel->Text1()->setText(QStringLiteral("阿强"));
    QTest::mouseClick(panel->Command1(), Qt::LeftButton);
    EXPECT_EQ(OpenedPanel(), nullptr);
    EXPECT_EQ(game.RoundNo, 1);
    EXPECT_EQ(game.PlayerAName, "阿强");
    // The second box was not touched, so its default name goes into the match.
    EXPECT_EQ(game.PlayerBName, "晨光灰鹦鹉");
}

// Enter in a name box presses 确定; a focused button is pressed by Enter
// itself; Esc is 取消 from anywhere.
TEST_F(PanelWidgetTest, EnterPressesOkEscCancelsFromAnyBox) {
    OpenPanel(nullptr, kPanelNewMatch);
    Panel* panel = OpenedPanel();
    ASSERT_NE(panel, nullptr);
    panel->Text2()->setFocus();
    // The key is sent to the name box, so the cancel has to work even when a text box has the
    // focus.
    QTest::keyClick(panel->Text2(), Qt::Key_Escape);
    EXPECT_EQ(OpenedPanel(), nullptr);
    EXPECT_EQ(game.RoundNo, 0);
    QApplication::processEvents();

    OpenPanel(nullptr, kPanelNewMatch);
    panel = OpenedPanel();
    panel->Command2()->setFocus();
    // Both buttons close the dialog, so closing alone would not show which one Enter pressed; the
    // round number still being 0 rules out OK.
    QTest::keyClick(panel->Command2(), Qt::Key_Return);
    EXPECT_EQ(OpenedPanel(), nullptr) << "Enter on 取消 cancels";
    EXPECT_EQ(game.RoundNo, 0);
    QApplication::processEvents();

    OpenPanel(nullptr, kPanelNewMatch);
    panel = OpenedPanel();
    panel->Text1()->setFocus();
    panel->Text1()->setText(QStringLiteral("阿强"));
    // The keypad sends Key_Enter and the main keyboard Key_Return. They are different codes, and
    // the test uses each of them in a text box.
    QTest::keyClick(panel->Text1(), Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(OpenedPanel(), nullptr);
    EXPECT_EQ(game.RoundNo, 1);
    EXPECT_EQ(game.PlayerAName, "阿强");
    QApplication::processEvents();

    // Storing: Enter in the progress name stores under it.
    OpenPanel(nullptr, kPanelStore);
    panel = OpenedPanel();
    ASSERT_NE(panel, nullptr);
    panel->Text3()->setText(QStringLiteral("周末"));
    QTest::keyClick(panel->Text3(), Qt::Key_Return);
    EXPECT_EQ(OpenedPanel(), nullptr);
    EXPECT_TRUE(std::filesystem::exists(ScoreFolder() / "周末.Gsv"));
}

} // namespace
} // namespace pool
