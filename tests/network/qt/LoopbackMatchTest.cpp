// A network match between two sides in one process over 127.0.0.1: each side
// has a match of its own (the program-wide match and window model are
// swapped in while the side works), its own game table and its own peer;
// the bytes go through real sockets.
#include <QCoreApplication>
#include <QTcpSocket>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "assets/DeskPictures.h"
#include "network/Fingerprint.h"
#include "network/GameTable.h"
#include "network/Seat.h"
#include "network/qt/NetworkPeer.h"
#include "platform/Desk.h"
#include "progress/ProgressFile.h"
#include "table/GameState.h"
#include "tests/support/RecordingScreen.h"
#include "window/Keyboard.h"

namespace pool::net {
namespace {

constexpr int kWaitMs = 5000;

// One machine: its match, its window model, its table and its peer.
class Machine final : public MatchTable {
  public:
    Machine() : table_([] { pool::PlayStroke(); }), peer(*this) {
        match = GameState{};
        window = Desk{};
        LoadDeskPictures(window);
        peer.SetDealing([this] { table_.DealRacks(); }, [this] { table_.StopDealing(); });
        peer.SetNoticeSink([this](const std::string& text) { notices.push_back(text); });
    }

    // The program-wide match and model are this machine's until Leave.
    void Enter() {
        if (depth_++ > 0)
            return;
        std::swap(game, match);
        std::swap(desk, window);
        SetSeatWatcher(&peer);
    }
    void Leave() {
        if (--depth_ > 0)
            return;
        SetSeatWatcher(nullptr);
        std::swap(game, match);
        std::swap(desk, window);
    }
    template <typename F> auto In(F f) {
        Enter();
        if constexpr (std::is_void_v<decltype(f())>) {
            f();
            Leave();
        } else {
            auto result = f();
            Leave();
            return result;
        }
    }

    // MatchTable: the game's table, on this machine's match.
    bool MatchToGoOn() override {
        return In([&] { return table_.MatchToGoOn(); });
    }
    bool ShotRunning() override {
        return In([&] { return table_.ShotRunning(); });
    }
    bool ShooterIsA() override {
        return In([&] { return table_.ShooterIsA(); });
    }
    bool MayPlaceCueBall(float x, float y) override {
        return In([&] { return table_.MayPlaceCueBall(x, y); });
    }
    ProgressRecord Record() override {
        return In([&] { return table_.Record(); });
    }
    void Restore(const ProgressRecord& r) override {
        In([&] { table_.Restore(r); });
    }
    void Commit(const ProgressRecord& r) override {
        In([&] { table_.Commit(r); });
    }
    void NewMatch(const std::string& a, const std::string& b) override {
        In([&] { table_.NewMatch(a, b); });
    }
    Aim LocalAim() override {
        return In([&] { return table_.LocalAim(); });
    }
    Stroke LocalStroke() override {
        return In([&] { return table_.LocalStroke(); });
    }
    void ShowAim(const Aim& aim) override {
        In([&] { table_.ShowAim(aim); });
    }
    void PlaceCueBall(float x, float y) override {
        In([&] { table_.PlaceCueBall(x, y); });
    }
    void PlayStroke(const Stroke& s) override {
        ++strokesPlayed;
        In([&] { table_.PlayStroke(s); });
    }
    void ShowNetworkStatus(const std::string& text) override {
        In([&] { table_.ShowNetworkStatus(text); });
    }
    RackDeck& Deck() override { return table_.Deck(); }
    RackFrames DrawRackFrames() override {
        return In([&] { return table_.DrawRackFrames(); });
    }

    // The player at this machine's keyboard.
    void Keys(std::initializer_list<int> keys) {
        In([&] {
            for (int key : keys) {
                KeyDown(key);
                KeyUp(key);
            }
        });
    }
    void Strike(double power) {
        In([&] {
            game.PowerValue = power;
            game.KeyPhase = "Hit";
            KeyDown(kKeyEnter);
        });
    }
    void Click(double x, double y) {
        In([&] { PressTableHere(x, y); });
    }

    Session* session() const { return peer.CurrentSession(); }
    bool Agreed() const { return session() && session()->Agreed(); }

    GameState match;
    Desk window;

  private:
    GameTable table_;
    int depth_ = 0;

  public:
    NetworkPeer peer;
    std::vector<std::string> notices;
    int strokesPlayed = 0;
};

class LoopbackMatchTest : public ::testing::Test {
  protected:
    void SetUp() override {
        game = GameState{};
        desk = Desk{};
    }

    uint16_t Host(bool resume = false, const std::string& code = "246810") {
        NetworkPeer::HostOptions options;
        options.port = 0; // any free port
        options.code = code;
        options.name = "甲";
        options.resume = resume;
        options.listenAddress = QHostAddress::LocalHost;
        QString error;
        EXPECT_TRUE(host.peer.Host(options, &error)) << error.toStdString();
        return host.peer.ListeningPort();
    }

    void Join(uint16_t port, const std::string& code = "246810") {
        NetworkPeer::JoinOptions options;
        options.host = QStringLiteral("127.0.0.1");
        options.port = port;
        options.code = code;
        options.name = "乙";
        guest.peer.Join(options);
    }

    void Connect(bool resume = false) {
        Join(Host(resume));
        ASSERT_TRUE(QTest::qWaitFor([&] { return host.Agreed() && guest.Agreed(); }, kWaitMs));
    }

    Machine& AtTable() { return host.match.Shooter == "A" ? host : guest; }

    // Both machines agree on the shot just played.
    bool Settled() const {
        return host.Agreed() && guest.Agreed() && host.session()->Shot() == guest.session()->Shot();
    }

    test::RecordingScreen screen;
    Machine host;
    Machine guest;
};

TEST_F(LoopbackMatchTest, AScriptedRoundPlaysOnBothTablesWithEqualHashesAfterEveryShot) {
    Connect();
    EXPECT_EQ(guest.match.PlayerAName, "甲");
    EXPECT_EQ(guest.match.PlayerBName, "乙");
    EXPECT_EQ(host.window.BottomBar[4], "网络：连线中");
    EXPECT_EQ(guest.window.pictures.background, host.window.pictures.background);

    struct Turn {
        std::initializer_list<int> keys;
        double power;
    };
    const Turn turns[] = {
        {{kKeyLeft}, 194}, // the golden break
        {{kKeyUp, kKeyUp}, 60},
        {{kKeyDown, kKeyRight, kKeyRight}, 120},
        {{kKeyUp}, 30},
        {{kKeyDown, kKeyDown, kKeyDown}, 150},
        {{kKeyLeft, kKeyLeft}, 80},
    };
    int shot = 0;
    for (const Turn& turn : turns) {
        SCOPED_TRACE(++shot);
        Machine& shooter = AtTable();
        Machine& watcher = &shooter == &host ? guest : host;
        ASSERT_TRUE(shooter.In([] { return LocalPlayerAtTable(); }));
        ASSERT_FALSE(watcher.In([] { return LocalPlayerAtTable(); }));
        // The watcher's keys change nothing.
        const GameState watcherBefore = watcher.match;
        watcher.Keys({kKeyUp, kKeyEnter});
        EXPECT_EQ(watcher.match, watcherBefore);
        // The aim reaches the other table.
        shooter.Keys(turn.keys);
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return watcher.match.AimAngle == shooter.match.AimAngle; }, kWaitMs));
        EXPECT_EQ(watcher.window.pictures.background, shooter.window.pictures.background);
        // The ball in hand is placed by the player at the table.
        if (shooter.match.CueInHand) {
            shooter.Click(386, 60);
            ASSERT_TRUE(QTest::qWaitFor([&] { return !watcher.match.CueInHand; }, kWaitMs));
        }
        const int played = watcher.strokesPlayed;
        shooter.Strike(turn.power);
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return watcher.strokesPlayed == played + 1 && Settled(); }, kWaitMs));
        EXPECT_EQ(MatchHash(TakeProgress(host.match)), MatchHash(TakeProgress(guest.match)));
        EXPECT_EQ(host.match, guest.match);
        EXPECT_EQ(host.window.pictures.background, guest.window.pictures.background);
        EXPECT_EQ(host.window.BottomBar, guest.window.BottomBar);
    }
    EXPECT_EQ(host.session()->Resyncs(), 0);
    EXPECT_EQ(guest.session()->Resyncs(), 0);
    EXPECT_TRUE(host.notices.empty());
    EXPECT_TRUE(guest.notices.empty());
}

TEST_F(LoopbackMatchTest, ADropInTheMiddleOfAShotLosesNothingAndARejoinGoesOn) {
    Connect();
    // The guest's connection breaks while it plays the host's break.
    host.Keys({kKeyLeft});
    host.Strike(194);
    int steps = 0;
    screen.onEventPass = [&] {
        if (++steps == 60)
            if (auto* socket = guest.peer.findChild<QTcpSocket*>())
                socket->abort();
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return guest.strokesPlayed == 1 && !guest.session(); }, kWaitMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !host.peer.NetworkMatchRunning(); }, kWaitMs));
    screen.onEventPass = nullptr;
    EXPECT_GT(steps, 60); // the shot went on to its end
    // Each side was told, and each plays on at one keyboard with the whole shot.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !host.notices.empty() && !guest.notices.empty(); }, kWaitMs));
    EXPECT_NE(guest.notices[0].find("网络连接中断了"), std::string::npos) << guest.notices[0];
    EXPECT_NE(host.notices[0].find("比赛在本机继续"), std::string::npos) << host.notices[0];
    EXPECT_EQ(host.match, guest.match);
    EXPECT_EQ(host.window.BottomBar[4], "路线器：启动");
    EXPECT_TRUE(guest.In([] { return LocalPlayerAtTable() && !NetworkMatchRunning(); }));
    const std::optional<std::string> stored = WriteProgressText(TakeProgress(host.match));
    ASSERT_TRUE(stored.has_value());

    // The host plays on alone a little, then hosts again with the match on its table.
    host.Keys({kKeyUp});
    host.Strike(40);
    EXPECT_NE(host.match, guest.match);
    Connect(true);
    EXPECT_EQ(TakeProgress(guest.match), TakeProgress(host.match));
    EXPECT_EQ(host.window.pictures.background, guest.window.pictures.background);
    Machine& shooter = AtTable();
    const int played = (&shooter == &host ? guest : host).strokesPlayed;
    shooter.Keys({kKeyUp});
    shooter.Strike(70);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return (&shooter == &host ? guest : host).strokesPlayed == played + 1 && Settled(); },
        kWaitMs));
    EXPECT_EQ(host.match, guest.match);
    EXPECT_EQ(host.session()->Resyncs(), 0);
}

TEST_F(LoopbackMatchTest, AWrongCodeIsRefusedOnBothSidesAndTheFifthStopsTheHosting) {
    QStringList hostNotes;
    QObject::connect(&host.peer, &NetworkPeer::hostingNote, [&](const QString& note) { hostNotes << note; });
    const uint16_t port = Host();
    for (int attempt = 1; attempt <= 5; ++attempt) {
        SCOPED_TRACE(attempt);
        guest.notices.clear();
        Join(port, "135791");
        ASSERT_TRUE(QTest::qWaitFor([&] { return !guest.notices.empty(); }, kWaitMs));
        EXPECT_NE(guest.notices[0].find("加入码不对"), std::string::npos) << guest.notices[0];
        if (attempt < 5) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return hostNotes.size() == attempt; }, kWaitMs));
            EXPECT_TRUE(hostNotes.back().contains(QStringLiteral("第%1次").arg(attempt)));
            EXPECT_TRUE(host.peer.Hosting());
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return !guest.peer.Joining(); }, kWaitMs));
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return !host.notices.empty(); }, kWaitMs));
    EXPECT_FALSE(host.peer.Hosting());
    EXPECT_FALSE(host.match.GameActive); // nobody got in
    // Nothing listens any more.
    QTcpSocket late;
    late.connectToHost(QHostAddress::LocalHost, port);
    EXPECT_FALSE(late.waitForConnected(1000));
}

TEST_F(LoopbackMatchTest, AStrangersBytesAreRefusedAndTheRightGuestStillGetsIn) {
    const uint16_t port = Host();
    QTcpSocket stranger;
    stranger.connectToHost(QHostAddress::LocalHost, port);
    ASSERT_TRUE(stranger.waitForConnected(kWaitMs));
    stranger.write(QByteArray("GET / HTTP/1.0\r\n\r\n"));
    stranger.flush();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return stranger.state() == QAbstractSocket::UnconnectedState; }, kWaitMs));
    EXPECT_TRUE(host.peer.Hosting());
    EXPECT_FALSE(host.match.GameActive);
    Join(port);
    ASSERT_TRUE(QTest::qWaitFor([&] { return host.Agreed() && guest.Agreed(); }, kWaitMs));
    // One opponent: once the match runs, nothing listens.
    EXPECT_FALSE(host.peer.Hosting());
    QTcpSocket third;
    third.connectToHost(QHostAddress::LocalHost, port);
    EXPECT_FALSE(third.waitForConnected(1000));
    EXPECT_TRUE(host.peer.NetworkMatchRunning());
}

TEST_F(LoopbackMatchTest, LeavingTellsTheOtherMachine) {
    Connect();
    guest.peer.Leave(ByeReason::WindowClosed);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !host.notices.empty(); }, kWaitMs));
    EXPECT_NE(host.notices[0].find("对方关闭了游戏窗口"), std::string::npos) << host.notices[0];
    EXPECT_FALSE(host.peer.NetworkMatchRunning());
    EXPECT_TRUE(host.match.GameActive);
}

} // namespace
} // namespace pool::net
