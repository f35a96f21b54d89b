// The lobby dialog against a game server started by the test on 127.0.0.1:
// the player connects, sees another player's table as announced and sits down
// at it with a click.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include "network/qt/BrokerPeer.h"
#include "network/qt/LobbyDialog.h"
#include "tests/support/BrokerMachine.h"
#include "tests/support/RecordingScreen.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/TestBroker.h"

namespace pool::net {
namespace {

// Upper limit for each wait below. QTest::qWaitFor runs the Qt event loop until the condition
// holds, so a passing wait ends early and only a failing one takes the full 10000 ms.
constexpr int kWaitMs = 10000;

// Googletest builds a new fixture for each test, so broker, screen and machines start afresh. The
// machine behind the dialog varies: it is the guest, except in the test about going on with a
// match, where it is the host.
class LobbyDialogTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!broker.Available())
            GTEST_SKIP() << "mosquitto is not installed";
        ASSERT_TRUE(broker.Start());
        // Connecting through the dialog writes the server to this path, so it lies in a scratch
        // folder.
        settingsFile = (test::FreshScratchFolder("lobby") / "Velurio.ini").string();
        // These two are not members of the fixture, so a new fixture does not renew them; they are
        // reset by hand to keep one test from seeing the state of another.
        game = GameState{};
        desk = Desk{};
    }

    // For machines that connect through their peer without a dialog. The port is read at the call,
    // after SetUp has started the broker.
    ServerSettings Server() const {
        ServerSettings s;
        s.host = "127.0.0.1";
        s.port = broker.Port();
        return s;
    }

    test::TestBroker broker;
    test::RecordingScreen screen;
    std::string settingsFile;
    // Declared after the broker, so both machines are destroyed before it.
    test::BrokerMachine host;
    test::BrokerMachine guest;
};

TEST_F(LobbyDialogTest, ThePlayerConnectsSeesATableAndSitsDownWithAClick) {
    LobbyDialog dialog(nullptr, guest.peer, settingsFile, false);
    dialog.show();
    // Nothing happens with a name the game cannot use.
    dialog.HostEdit()->setText(QStringLiteral("127.0.0.1"));
    dialog.PortBox()->setValue(broker.Port());
    dialog.NameEdit()->setText(QStringLiteral("a\"b"));
    dialog.ConnectButton()->click();
    // The event loop has not run since the click, so the refusal must be reported within the click
    // itself.
    ASSERT_EQ(screen.messages.size(), 1u);
    EXPECT_FALSE(dialog.JoinButton()->isEnabled());

    dialog.NameEdit()->setText(QStringLiteral("乙"));
    dialog.ConnectButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return guest.peer.Online(); }, kWaitMs));
    // The server is kept in the settings file for the next time.
    EXPECT_EQ(ReadServerSettings(settingsFile).host, "127.0.0.1");
    EXPECT_EQ(ReadServerSettings(settingsFile).port, broker.Port());
    EXPECT_EQ(ReadServerSettings(settingsFile).name, "乙");

    // The host plays the distant player and has no dialog; its table can reach the list only
    // through the server.
    host.peer.Connect(Server());
    ASSERT_TRUE(QTest::qWaitFor([&] { return host.peer.Online(); }, kWaitMs));
    QString error;
    ASSERT_TRUE(host.peer.OpenTable("甲", false, false, &error)) << error.toStdString();
    QTreeWidget* list = dialog.TableList();
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->topLevelItemCount() == 1; }, kWaitMs));
    QStringList row;
    // Reading the whole row lets one comparison cover each column, so an added or moved column
    // fails too. The age stays below one minute because the table was opened just before.
    for (int column = 0; column < list->columnCount(); ++column)
        row << list->topLevelItem(0)->text(column);
    EXPECT_EQ(row,
              (QStringList{QStringLiteral("甲"), QStringLiteral("经典球台"), QStringLiteral("积分赛"),
                           QStringLiteral("不到1分钟"), QStringLiteral("0"), QStringLiteral("等待对手")}));

    list->setCurrentItem(list->topLevelItem(0));
    // A click on a disabled button does nothing, so going on without this would only end in a
    // timeout below.
    ASSERT_TRUE(dialog.JoinButton()->isEnabled());
    dialog.JoinButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return host.Agreed() && guest.Agreed(); }, kWaitMs));
    // The one who opened the table is player A, the one who joined is player B.
    EXPECT_EQ(guest.match.PlayerAName, "甲");
    EXPECT_EQ(guest.match.PlayerBName, "乙");
    EXPECT_FALSE(dialog.JoinButton()->isEnabled()); // one match at a time
    // The item is fetched again at each try, because rebuilding the list may replace it. Column 5
    // holds the state, which read 等待对手 before the join.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return list->topLevelItem(0)->text(5) == QStringLiteral("对局中"); }, kWaitMs));
}

// The list shows the newest table first, and a hidden lobby is not rebuilt
// for every entry the server brings: it is brought up to date when it shows.
TEST_F(LobbyDialogTest, TheListShowsTheNewestFirstAndIsRebuiltOnlyWhileShown) {
    LobbyDialog dialog(nullptr, guest.peer, settingsFile, false);
    dialog.show();
    guest.peer.Connect(Server());
    test::BrokerMachine third;
    int64_t opened = 1797420000;
    for (test::BrokerMachine* m : {&host, &third}) {
        // The clock captures the variable by reference, so changing it later moves the time for
        // both machines.
        m->peer.SetClock([&opened] { return opened; });
        m->peer.Connect(Server());
        ASSERT_TRUE(QTest::qWaitFor([&] { return m->peer.Online(); }, kWaitMs));
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return guest.peer.Online(); }, kWaitMs));
    QString error;
    ASSERT_TRUE(host.peer.OpenTable("甲", false, false, &error)) << error.toStdString();
    QTreeWidget* list = dialog.TableList();
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->topLevelItemCount() == 1; }, kWaitMs));

    dialog.hide();
    // 甲 opened at 1797420000 and 丙 opens at 1797420600, so 丙 is the newer one and must come first.
    // Without this step both would carry the same time.
    opened += 600;
    ASSERT_TRUE(third.peer.OpenTable("丙", false, false, &error)) << error.toStdString();
    // Waits on the peer and not on the list: the entry has arrived, yet the hidden list must still
    // hold one row.
    ASSERT_TRUE(QTest::qWaitFor([&] { return guest.peer.Tables().size() == 2; }, kWaitMs));
    EXPECT_EQ(list->topLevelItemCount(), 1);
    dialog.show();
    // There is no wait after show(), so the list must be rebuilt during that call.
    ASSERT_EQ(list->topLevelItemCount(), 2);
    EXPECT_EQ(list->topLevelItem(0)->text(0), QStringLiteral("丙"));
    EXPECT_EQ(list->topLevelItem(1)->text(0), QStringLiteral("甲"));
}

// A match to go on with may come after the lobby was first opened; a table
// that closed is no longer told as open.
TEST_F(LobbyDialogTest, TheLobbyOffersToGoOnWhenItCanAndSaysWhenTheTableClosed) {
    LobbyDialog dialog(nullptr, host.peer, settingsFile, false);
    // isVisible() is true only when the parent windows are shown too, so the checks on the box
    // need an open dialog.
    dialog.show();
    EXPECT_FALSE(dialog.ResumeBox()->isVisible());
    dialog.SetCanResume(true);
    EXPECT_TRUE(dialog.ResumeBox()->isVisible());
    dialog.SetCanResume(false);
    EXPECT_FALSE(dialog.ResumeBox()->isVisible());

    dialog.HostEdit()->setText(QStringLiteral("127.0.0.1"));
    dialog.PortBox()->setValue(broker.Port());
    dialog.NameEdit()->setText(QStringLiteral("甲"));
    dialog.ConnectButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return host.peer.Online(); }, kWaitMs));
    // Each round opens and closes the table with the same button, so the private round starts from
    // a closed table again.
    for (const bool isPrivate : {false, true}) {
        SCOPED_TRACE(isPrivate);
        dialog.PrivateBox()->setChecked(isPrivate);
        dialog.OpenButton()->click();
        // Checked without a wait: the peer must count the table as open as soon as the click
        // returns.
        ASSERT_TRUE(host.peer.TableOpen());
        EXPECT_TRUE(dialog.StatusLabel()->text().startsWith(QStringLiteral("您的球台已开放")));
        // Only a private table offers an invitation to copy, and the status text then has to
        // contain it.
        EXPECT_EQ(dialog.CopyInvitationButton()->isVisible(), isPrivate);
        if (isPrivate) {
            EXPECT_TRUE(
                dialog.StatusLabel()->text().contains(QString::fromStdString(host.peer.InvitationToShow())));
        }
        dialog.OpenButton()->click();
        ASSERT_FALSE(host.peer.TableOpen());
        EXPECT_EQ(dialog.StatusLabel()->text(), QStringLiteral("您的球台已关闭。"));
        EXPECT_FALSE(dialog.CopyInvitationButton()->isVisible());
    }
}

TEST_F(LobbyDialogTest, AServerThatIsNotThereIsSaidSo) {
    // SetUp has started the server, so it is stopped before the dialog tries to connect.
    broker.Stop();
    LobbyDialog dialog(nullptr, guest.peer, settingsFile, false);
    dialog.HostEdit()->setText(QStringLiteral("127.0.0.1"));
    dialog.PortBox()->setValue(broker.Port());
    dialog.NameEdit()->setText(QStringLiteral("乙"));
    dialog.ConnectButton()->click();
    // The failure is reported through the event loop, so the status text is polled; on a timeout
    // the last text is printed.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return dialog.StatusLabel()->text().contains(QStringLiteral("无法连接")); }, kWaitMs))
        << dialog.StatusLabel()->text().toStdString();
    EXPECT_FALSE(guest.peer.Online());
    // After the failure the button must offer to connect, so that the player can try again.
    EXPECT_EQ(dialog.ConnectButton()->text(), QStringLiteral("连接服务器"));
}

} // namespace
} // namespace pool::net
