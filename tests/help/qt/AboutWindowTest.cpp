/*
 * Works the about window with mouse and keys and checks its layout, help text, links and lifetime.
 * The fixture opens the window through ShowAboutWindow and deletes whatever its window pointer
 * holds at the end, so a test that closes the window must store a new one there. A catcher takes
 * over the desktop's URL handling, which turns a click on a link into a recorded string. Two tests
 * also build the table window, to compare its shortcuts with the help text and to trigger its help
 * menu items. The moc file included at the end belongs to the catcher, whose Q_OBJECT class is
 * defined in this source.
 */
#include <QAction>
#include <QDesktopServices>
#include <QFrame>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>

#include "help/Links.h"
#include "help/qt/AboutWindow.h"
#include "window/qt/DeskWindow.h"

namespace pool {
namespace {

// Catches what the window hands to the desktop instead of opening it.
class UrlCatcher : public QObject {
    Q_OBJECT

  public:
    // Qt calls the handler by its name, so the string must match the slot Open below.
    UrlCatcher() {
        for (const char* scheme : {"http", "https", "mailto"})
            QDesktopServices::setUrlHandler(QString::fromUtf8(scheme), this, "Open");
    }
    // The handlers are registered for the whole process, so they must not outlast this object. The
    // schemes have to be the same as in the constructor.
    ~UrlCatcher() override {
        for (const char* scheme : {"http", "https", "mailto"})
            QDesktopServices::unsetUrlHandler(QString::fromUtf8(scheme));
    }
    // Kept in the order of opening, which the click test relies on.
    QStringList opened;

  public slots:
    void Open(const QUrl& url) { opened << url.toString(); }
};

// Links are navy at rest and dark red once the mouse has reached them.
const QColor kNavy(0, 0, 128);
const QColor kDarkRed(128, 0, 0);

// Reads the palette role a QLabel draws its text with, so the tests see the colour without
// grabbing pixels.
QColor TextColour(const QLabel* label) {
    return label->palette().color(QPalette::WindowText);
}

class AboutWindowTest : public ::testing::Test {
  protected:
    // The simulated mouse needs a window that is really on screen, hence the wait before a test
    // starts.
    void SetUp() override {
        window = ShowAboutWindow(nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    }
    // The pointer must be null or point to a live window here; one left over from a closed window
    // would be deleted twice.
    void TearDown() override { delete window; }

    // Moves the mouse to the middle of a control, as a user would.
    static void MoveOnto(QWidget* w) { QTest::mouseMove(w, w->rect().center()); }

    HelpMe* window = nullptr;
    // Built with the fixture, before SetUp opens the window, so its handlers are in place for the
    // first click.
    UrlCatcher catcher;
};

TEST_F(AboutWindowTest, HasItsCaptionSizeAndControlsInPlace) {
    EXPECT_EQ(window->windowTitle(), QStringLiteral(" 关于 蓝鲸碧波-桌面台球"));
    EXPECT_EQ(window->size(), QSize(610, 331));
    // Equal limits mean the user cannot resize the window.
    EXPECT_EQ(window->minimumSize(), window->maximumSize());
    EXPECT_TRUE(window->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(window->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(window->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_FALSE(window->isModal());

    // Positions count from the top left corner of the frame, which the loop below requires as each
    // label's parent.
    struct Place {
        const char* name;
        QPoint topLeft;
        QString text;
    };
    const Place labels[] = {
        {"Label1", {11, 22}, QStringLiteral("蓝鲸碧波 - 桌面台球游戏")},
        {"Label3", {12, 96}, QStringLiteral("版本号：V2.5 简体中文版")},
        {"Label6", {11, 122}, QStringLiteral("日期：2001-10-21")},
        {"Label4", {12, 161}, QStringLiteral("欢迎光临：")},
        {"Label7", {86, 161}, QString::fromUtf8(kWebAddress)},
        {"Label5", {12, 194}, QStringLiteral("电子信箱：")},
        {"Label8", {86, 194}, QString::fromUtf8(kMailAddress)},
    };
    QFrame* frame = window->findChild<QFrame*>(QStringLiteral("Frame1"));
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->geometry(), QRect(5, 3, 278, 323));
    for (const Place& place : labels) {
        SCOPED_TRACE(place.name);
        auto* label = window->findChild<QLabel*>(QString::fromUtf8(place.name));
        ASSERT_TRUE(label);
        EXPECT_EQ(label->parentWidget(), frame);
        EXPECT_EQ(label->pos(), place.topLeft);
        EXPECT_EQ(label->text(), place.text);
        EXPECT_TRUE(label->isVisible());
    }
    EXPECT_FALSE(window->findChild<QLabel*>(QStringLiteral("Label2"))->text().isEmpty());
    EXPECT_EQ(window->findChild<QLabel*>(QStringLiteral("Picture1"))->geometry(), QRect(9, 241, 179, 73));
    EXPECT_FALSE(window->findChild<QLabel*>(QStringLiteral("Picture1"))->pixmap().isNull());
    auto* close = window->findChild<QPushButton*>(QStringLiteral("Command1"));
    EXPECT_EQ(close->geometry(), QRect(202, 288, 68, 25));
    EXPECT_EQ(close->text(), QStringLiteral("关闭"));
    auto* text = window->findChild<QPlainTextEdit*>(QStringLiteral("Text1"));
    EXPECT_EQ(text->geometry(), QRect(292, 9, 313, 317));
    EXPECT_EQ(text->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(text->palette().color(QPalette::Base), QColor(Qt::white));
    EXPECT_EQ(text->palette().color(QPalette::Text), QColor(Qt::black));
    // The box shows exactly what the static HelpText returns, so the text tests below can read
    // that function instead of the widget.
    EXPECT_EQ(text->toPlainText(), HelpMe::HelpText());

    // The links: navy with a hand cursor; their underlines dark red and hidden.
    EXPECT_EQ(TextColour(window->WebLink()), kNavy);
    EXPECT_EQ(TextColour(window->MailLink()), kNavy);
    EXPECT_EQ(window->WebLink()->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(window->MailLink()->cursor().shape(), Qt::PointingHandCursor);
    // Each underline is one pixel high and sits 13 pixels below the top of its label: 161 + 13 =
    // 174 for the web link, 194 + 13 = 207 for the mail link.
    EXPECT_EQ(window->WebUnderline()->geometry(), QRect(86, 174, 125, 1));
    EXPECT_EQ(window->MailUnderline()->geometry(), QRect(85, 207, 125, 1));
    for (QFrame* line : {window->WebUnderline(), window->MailUnderline()}) {
        EXPECT_FALSE(line->isVisible());
        EXPECT_EQ(line->palette().color(QPalette::Window), kDarkRed);
    }
}

TEST_F(AboutWindowTest, HelpTextHasTheTitleAndThreeSections) {
    const QString text = HelpMe::HelpText();
    EXPECT_LE(text.size(), 8000);
    EXPECT_TRUE(text.startsWith(QStringLiteral("蓝鲸碧波")));
    const int intro = text.indexOf(QStringLiteral("1.游戏简介："));
    const int features = text.indexOf(QStringLiteral("2.功能介绍："));
    const int notes = text.indexOf(QStringLiteral("3.注意事项："));
    // indexOf gives -1 for a missing heading. This check catches that for the first one, and the
    // rising order below catches it for the other two.
    ASSERT_GT(intro, 0);
    EXPECT_LT(intro, features);
    EXPECT_LT(features, notes);
    // Cut from the second heading up to the third, so an item that has slipped into another
    // section is not found.
    const QString section2 = text.mid(features, notes - features);
    for (const char* item :
         {"a. 网络对战", "开始新连线游戏", "网上对局", "任意多个", "b. 可以用 SKIN 文件", "\"skin\" 文件夹",
          "c. 游戏规则", "母球落袋扣一分", "5 局", "d. 操作方法", "按住回车键", "Esc 键，力度回到 00", "路线",
          "g. 快捷键", "提示", "声音",
          // The players dialog's row 比赛: the table, the game and the race.
          "“比赛”一行", "经典球台", "真实球台", "积分赛", "八球", "九球", "抢1局到抢15局",
          // The cue tip and the mouse.
          "f. 击球点", "I、K 键", "J、L 键", "C 键回到中心", "在图上点击或拖动", "e. 鼠标", "按下左键并向"})
        EXPECT_TRUE(section2.contains(QString::fromUtf8(item))) << item;
    // Network play is there now.
    EXPECT_FALSE(text.contains(QStringLiteral("没有网络")));
    const QString section3 = text.mid(notes);
    for (const char* item : {"800 x 600", "V2.5", kMailAddress})
        EXPECT_TRUE(section3.contains(QString::fromUtf8(item))) << item;
}

TEST_F(AboutWindowTest, HelpTextNamesEveryShortcutOfTheTableWindow) {
    // The table window's menus as they are: every key of an item is in the
    // text (a letter or the space bar as "A 键", "空格键").
    DeskWindow table;
    const QString text = HelpMe::HelpText();
    // Counts the shortcuts compared, for the check after the loop.
    int keys = 0;
    for (const QAction* action : table.findChildren<QAction*>()) {
        if (action->shortcut().isEmpty() || action->objectName() == QStringLiteral("quit")) // 退出 stays off
            continue;
        // The portable form does not depend on the platform or the language, so it can be compared
        // with fixed text.
        QString key = action->shortcut().toString(QKeySequence::PortableText);
        if (key == QStringLiteral("Space"))
            key = QStringLiteral("空格键");
        else if (key.size() == 1)
            key += QStringLiteral(" 键");
        // A single letter has its suffix by now: "A" is looked for as "A 键", since a bare letter
        // could match inside some other word. Longer names are looked for as they are.
        EXPECT_TRUE(text.contains(key)) << action->objectName().toStdString() << ": " << key.toStdString();
        ++keys;
    }
    // Keeps the test from passing without having compared anything, should the search for actions
    // come back empty.
    EXPECT_GE(keys, 15);
}

// Reaching one link does not reset the other; the reset comes from the panel or a plain label. The
// steps build on each other, so their order matters.
TEST_F(AboutWindowTest, HoveringALinkColoursAndUnderlinesItUntilThePanelIsReached) {
    MoveOnto(window->WebLink());
    EXPECT_EQ(TextColour(window->WebLink()), kDarkRed);
    EXPECT_TRUE(window->WebUnderline()->isVisible());
    EXPECT_EQ(TextColour(window->MailLink()), kNavy);
    EXPECT_FALSE(window->MailUnderline()->isVisible());

    // The mail link lights up on its own; the web link stays lit.
    MoveOnto(window->MailLink());
    EXPECT_EQ(TextColour(window->MailLink()), kDarkRed);
    EXPECT_TRUE(window->MailUnderline()->isVisible());
    EXPECT_TRUE(window->WebUnderline()->isVisible());

    // Anywhere else on the panel, a plain label included, puts both back.
    MoveOnto(window->findChild<QLabel*>(QStringLiteral("Label4")));
    for (QLabel* link : {window->WebLink(), window->MailLink()})
        EXPECT_EQ(TextColour(link), kNavy);
    EXPECT_FALSE(window->WebUnderline()->isVisible());
    EXPECT_FALSE(window->MailUnderline()->isVisible());

    // Lights a link again first, so that the move onto the bare panel has something to undo.
    MoveOnto(window->MailLink());
    QTest::mouseMove(window->Panel(), QPoint(250, 100));
    EXPECT_EQ(TextColour(window->MailLink()), kNavy);
    EXPECT_FALSE(window->MailUnderline()->isVisible());
}

TEST_F(AboutWindowTest, ClickingALinkOpensItsAddress) {
    QTest::mouseClick(window->WebLink(), Qt::LeftButton);
    QTest::mouseClick(window->MailLink(), Qt::LeftButton);
    // The label shows the bare mail address; the mailto: prefix is added when it is opened.
    EXPECT_EQ(catcher.opened, QStringList({QString::fromUtf8(kWebAddress),
                                           QStringLiteral("mailto:") + QString::fromUtf8(kMailAddress)}));
    // A click elsewhere on the panel opens nothing.
    QTest::mouseClick(window->Panel(), Qt::LeftButton, {}, QPoint(250, 100));
    EXPECT_EQ(catcher.opened.size(), 2);
}

TEST_F(AboutWindowTest, OpeningTwiceShowsTheOneWindowAndCloseUnloadsIt) {
    EXPECT_EQ(ShowAboutWindow(nullptr), window);
    // Becomes null by itself when the window is destroyed, which the plain pointer cannot show.
    QPointer<HelpMe> first = window;
    QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("Command1")), Qt::LeftButton);
    // Deferred deletion waits for an event loop, and none is running here, so the pending deletes
    // are delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The fixture's pointer is stale from here until the next call refills it. An EXPECT lets the
    // test go on to that call even when it fails.
    EXPECT_TRUE(first.isNull());
    // A fresh window comes up with its links back to navy.
    window = ShowAboutWindow(nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(TextColour(window->WebLink()), kNavy);
}

// Here the about window is a child of the table window, which is how it is found and why it is
// destroyed along with it.
TEST(DeskWindowHelpTest, MenuItemsOpenTheAboutWindowAndTheWebPage) {
    UrlCatcher catcher;
    DeskWindow desk;
    desk.Action(QStringLiteral("downskin"))->trigger();
    EXPECT_EQ(catcher.opened, QStringList{QString::fromUtf8(kWebAddress)});
    desk.Action(QStringLiteral("aboutgame"))->trigger();
    HelpMe* about = desk.findChild<HelpMe*>(QStringLiteral("helpme"));
    ASSERT_TRUE(about);
    EXPECT_TRUE(about->isVisible());
    desk.Action(QStringLiteral("aboutgame"))->trigger();
    // The second trigger must bring back the window already open, not add another.
    EXPECT_EQ(desk.findChildren<HelpMe*>().size(), 1);
}

TEST_F(AboutWindowTest, EnterAndEscCloseIt) {
    for (Qt::Key key : {Qt::Key_Escape, Qt::Key_Return}) {
        // The first round gets the window SetUp opened, the second a new one, because the first
        // has been closed.
        window = ShowAboutWindow(nullptr);
        QPointer<HelpMe> shown = window;
        QTest::keyClick(window, key);
        // Passes whether the key has hidden the window or already destroyed it; the null test has
        // to come first.
        EXPECT_FALSE(shown && shown->isVisible()) << key;
        // Completes the deletion before the next round asks for a window.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Leaves TearDown a live window to delete.
    window = ShowAboutWindow(nullptr);
}

} // namespace
} // namespace pool

#include "AboutWindowTest.moc"
