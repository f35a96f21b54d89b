// Network matches through a real game server: mosquitto started by the test
// on 127.0.0.1 with the shipped limits and access list. Each machine has its
// own match, window model and client, all in one process.
#include <QCoreApplication>
#include <QTest>
#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

#include "network/BrokerTopics.h"
#include "network/Invitation.h"
#include "network/PlayerKey.h"
#include "network/PrivateTable.h"
#include "network/Protocol.h"
#include "network/SealedFrame.h"
#include "network/Spectator.h"
#include "network/qt/BrokerPeer.h"
#include "network/qt/MqttLink.h"
#include "progress/ProgressFile.h"
#include "tests/support/BrokerMachine.h"
#include "tests/support/NetworkNineBall.h"
#include "tests/support/RecordingScreen.h"
#include "tests/support/TestBroker.h"

namespace pool::net {
namespace {

constexpr int kWaitMs = 10000;

using Machine = test::BrokerMachine;

ServerSettings Loopback(uint16_t port) {
    ServerSettings settings;
    settings.host = "127.0.0.1";
    settings.port = port;
    return settings;
}

// A client of the server that only listens: what the broker lets through.
class Listener {
  public:
    Listener(uint16_t port, const std::string& filter) {
        QObject::connect(&link, &MqttLink::message, [this](const QString& topic, const QByteArray& payload) {
            heard.push_back({topic.toStdString(), payload.toStdString()});
        });
        link.Subscribe(filter);
        link.Open(Loopback(port), NewClientId(), {});
    }
    bool Heard(const std::string& topic, const std::string& payload) const {
        for (const auto& [t, p] : heard)
            if (t == topic && p == payload)
                return true;
        return false;
    }
    MqttLink link;
    std::vector<std::pair<std::string, std::string>> heard;
};

class BrokerMatchTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!broker.Available())
            GTEST_SKIP() << "mosquitto is not installed";
        ASSERT_TRUE(broker.Start());
        game = GameState{};
        desk = Desk{};
    }

    ServerSettings Server() const { return Loopback(broker.Port()); }

    void GoOnline(Machine& m) {
        m.peer.Connect(Server());
        ASSERT_TRUE(QTest::qWaitFor([&] { return m.peer.Online(); }, kWaitMs));
    }

    // The host opens a table and the guest finds it in the lobby.
    BrokerPeer::LobbyTable OpenAndFind(bool isPrivate) {
        QString error;
        EXPECT_TRUE(host.peer.OpenTable("甲", isPrivate, false, &error)) << error.toStdString();
        EXPECT_TRUE(QTest::qWaitFor([&] { return guest.peer.Tables().size() == 1; }, kWaitMs));
        return guest.peer.Tables().empty() ? BrokerPeer::LobbyTable{} : guest.peer.Tables()[0];
    }

    void Meet() {
        GoOnline(host);
        GoOnline(guest);
        const BrokerPeer::LobbyTable table = OpenAndFind(false);
        QString error;
        ASSERT_TRUE(guest.peer.JoinTable(table.id, table.announcement.code, "乙", &error))
            << error.toStdString();
        ASSERT_TRUE(QTest::qWaitFor([&] { return host.Agreed() && guest.Agreed(); }, kWaitMs));
    }

    Machine& AtTable() { return host.match.Shooter == "A" ? host : guest; }
    Machine& Other(Machine& m) { return &m == &host ? guest : host; }

    bool Settled() const {
        return host.Agreed() && guest.Agreed() && host.session()->Shot() == guest.session()->Shot();
    }

    // The player at the table turns and strikes; both tables settle on the shot.
    void PlayTurn(std::initializer_list<int> keys, double power) {
        Machine& shooter = AtTable();
        Machine& watcher = Other(shooter);
        shooter.Keys(keys);
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return watcher.match.AimAngle == shooter.match.AimAngle; }, kWaitMs));
        if (shooter.match.CueInHand) {
            shooter.Click(386, 60);
            ASSERT_TRUE(QTest::qWaitFor([&] { return !watcher.match.CueInHand; }, kWaitMs));
        }
        const int played = watcher.strokesPlayed;
        shooter.Strike(power);
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return watcher.strokesPlayed == played + 1 && Settled(); }, kWaitMs));
    }

    void ExpectSameTables() {
        EXPECT_EQ(host.match, guest.match);
        EXPECT_EQ(host.window.pictures.background, guest.window.pictures.background);
        EXPECT_EQ(WriteProgressText(TakeProgress(host.match)), WriteProgressText(TakeProgress(guest.match)));
    }

    test::TestBroker broker;
    test::RecordingScreen screen;
    Machine host;
    Machine guest;
};

TEST_F(BrokerMatchTest, TwoCopiesMeetInTheLobbyAndPlayWithEqualTablesAfterEveryShot) {
    GoOnline(host);
    GoOnline(guest);
    const BrokerPeer::LobbyTable table = OpenAndFind(false);
    // The lobby shows the host's table as the host announced it.
    EXPECT_EQ(table.id, host.peer.ClientId());
    EXPECT_EQ(table.announcement.host, "甲");
    EXPECT_EQ(table.announcement.table, "classic");
    EXPECT_EQ(table.announcement.game, "points");
    EXPECT_FALSE(table.announcement.isPrivate);
    EXPECT_FALSE(table.announcement.playing);
    EXPECT_EQ(table.announcement.code, host.peer.JoinCode());

    QString error;
    ASSERT_TRUE(guest.peer.JoinTable(table.id, table.announcement.code, "乙", &error)) << error.toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return host.Agreed() && guest.Agreed(); }, kWaitMs));
    EXPECT_EQ(guest.match.PlayerAName, "甲");
    EXPECT_EQ(guest.match.PlayerBName, "乙");
    // The lobby learns that the table is taken.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !guest.peer.Tables().empty() && guest.peer.Tables()[0].announcement.playing; },
        kWaitMs));

    struct Turn {
        std::initializer_list<int> keys;
        double power;
    };
    const Turn turns[] = {
        {{kKeyLeft}, 194}, {{kKeyUp, kKeyUp}, 60},      {{kKeyDown, kKeyRight}, 120},
        {{kKeyUp}, 30},    {{kKeyDown, kKeyDown}, 150},
    };
    int shot = 0;
    for (const Turn& turn : turns) {
        SCOPED_TRACE(++shot);
        PlayTurn(turn.keys, turn.power);
        ExpectSameTables();
    }
    EXPECT_EQ(host.session()->Resyncs(), 0);
    EXPECT_TRUE(host.notices.empty());
    EXPECT_TRUE(guest.notices.empty());

    // Leaving tells the other side and keeps the match on both tables.
    guest.peer.Leave(ByeReason::Disconnect);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !host.notices.empty(); }, kWaitMs));
    EXPECT_NE(host.notices[0].find("对方断开了网络连接"), std::string::npos) << host.notices[0];
    EXPECT_TRUE(host.match.GameActive);
    EXPECT_FALSE(host.peer.TableOpen());
    ASSERT_TRUE(QTest::qWaitFor([&] { return guest.peer.Tables().empty(); }, kWaitMs));
}

// A private table is not in the lobby: it is found, joined and watched by its
// invitation alone, a guess finds nothing, and a client reading every topic
// learns nothing of the match.
TEST_F(BrokerMatchTest, APrivateTableIsJoinedAndWatchedByInvitationAndNothingOfItTravelsInClear) {
    Listener monitor(broker.Port(), std::string(kTopicRoot) + "/#");
    ASSERT_TRUE(QTest::qWaitFor([&] { return monitor.link.Connected(); }, kWaitMs));
    GoOnline(host);
    GoOnline(guest);
    Machine stranger;
    stranger.peer.SetDoorSearchMs(1500);
    GoOnline(stranger);
    QString error;
    ASSERT_TRUE(host.peer.OpenTable("甲", true, false, &error)) << error.toStdString();
    const std::string shown = host.peer.InvitationToShow();
    const std::optional<std::string> invitation = ParseInvitation(shown);
    ASSERT_TRUE(invitation) << "the invitation shown cannot be read back";
    const auto heardOnDoor = [&] {
        return std::any_of(monitor.heard.begin(), monitor.heard.end(),
                           [](const auto& m) { return m.first.rfind("deskpool/1/door/", 0) == 0; });
    };
    ASSERT_TRUE(QTest::qWaitFor(heardOnDoor, kWaitMs));
    EXPECT_TRUE(guest.peer.Tables().empty());

    // Guesses, a near miss among them, find no table and reach no seat.
    std::string nearMiss = *invitation;
    nearMiss.back() = nearMiss.back() == 'a' ? 'b' : 'a';
    for (const std::string& guess : {NewInvitation(), nearMiss, NewInvitation()}) {
        stranger.notices.clear();
        ASSERT_TRUE(stranger.peer.JoinByInvitation(guess, "丙", &error)) << error.toStdString();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !stranger.notices.empty(); }, kWaitMs));
        EXPECT_NE(stranger.notices[0].find("没有找到"), std::string::npos) << stranger.notices[0];
        EXPECT_FALSE(stranger.session());
    }
    EXPECT_FALSE(stranger.peer.JoinByInvitation("12345", "丙", &error));
    EXPECT_TRUE(host.peer.TableOpen());
    EXPECT_FALSE(host.session());

    // The friend pastes the invitation as it was shown, and plays.
    ASSERT_TRUE(guest.peer.JoinByInvitation(" " + shown + " ", "乙", &error)) << error.toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return host.Agreed() && guest.Agreed(); }, kWaitMs));
    PlayTurn({kKeyLeft}, 194);
    // A spectator needs the invitation too.
    Machine fan;
    GoOnline(fan);
    ASSERT_TRUE(fan.peer.WatchByInvitation(shown, &error)) << error.toStdString();
    const auto sameText = [&] {
        return WriteProgressText(TakeProgress(fan.match)) == WriteProgressText(TakeProgress(host.match));
    };
    ASSERT_TRUE(QTest::qWaitFor(sameText, kWaitMs));
    const int seen = fan.strokesPlayed;
    PlayTurn({kKeyUp}, 120);
    ASSERT_TRUE(QTest::qWaitFor([&] { return fan.strokesPlayed == seen + 1 && sameText(); }, kWaitMs));
    ExpectSameTables();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return guest.window.BottomBar[4] == "网络：连线中　观众1人"; }, kWaitMs))
        << guest.window.BottomBar[4];

    // Everything the server carried: no name, no invitation, no code, no frame
    // or board that reads in clear, and no lobby entry.
    const std::string secrets[] = {"甲", "乙", *invitation, shown, SeatCodeOf(*invitation)};
    int seatMessages = 0;
    for (const auto& [topic, payload] : monitor.heard) {
        SCOPED_TRACE(topic);
        for (const std::string& secret : secrets)
            EXPECT_EQ(payload.find(secret), std::string::npos);
        const std::optional<TopicParts> parts = ParseTopic(topic);
        ASSERT_TRUE(parts);
        EXPECT_FALSE(parts->kind == TopicParts::Kind::Lobby && !payload.empty());
        if (parts->kind != TopicParts::Kind::Seat && parts->kind != TopicParts::Kind::Inbox &&
            parts->kind != TopicParts::Kind::Board)
            continue;
        const std::optional<OpenedFrame> opened = ReadSealedFrame(topic, payload);
        if (!opened)
            continue; // an emptied board
        ++seatMessages;
        // A body in clear is the encoding of the message it decodes to; a
        // sealed body may decode by chance (any first byte of a greeting
        // does, as a greeting of another version), but never encodes back
        // to itself.
        const Decoded decoded = DecodeBody(opened->frame.body);
        const std::optional<std::string> encoded =
            decoded.message ? EncodeFrame(*decoded.message) : std::nullopt;
        EXPECT_FALSE(encoded && encoded->ends_with(opened->frame.body));
        if (opened->frame.body.size() > kPublicKeyBytes) {
            EXPECT_FALSE(DecodeBoard(opened->frame.body.substr(kPublicKeyBytes)).board);
        }
    }
    EXPECT_GT(seatMessages, 6);
}

// Hundreds of tables and thousands of entries in the lobby: a private table is
// still found at once by its invitation, which never looks at the lobby.
TEST_F(BrokerMatchTest, AJoinByInvitationWorksAfterALobbyFlood) {
    GoOnline(host);
    GoOnline(guest);
    std::vector<std::unique_ptr<MqttLink>> flood;
    for (int i = 0; i < 60; ++i) {
        flood.push_back(std::make_unique<MqttLink>());
        flood.back()->Open(Server(), NewClientId(), {});
    }
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return std::all_of(flood.begin(), flood.end(), [](const auto& l) { return l->Connected(); }); },
        kWaitMs));
    const QByteArray junk(400, 'x');
    for (int round = 0; round < 50; ++round)
        for (auto& link : flood)
            link->Publish(LobbyTopic(link->ClientId()), junk, true);
    QString error;
    ASSERT_TRUE(host.peer.OpenTable("甲", true, false, &error)) << error.toStdString();
    ASSERT_TRUE(guest.peer.JoinByInvitation(host.peer.InvitationToShow(), "乙", &error))
        << error.toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return host.Agreed() && guest.Agreed(); }, kWaitMs));
    PlayTurn({kKeyLeft}, 194);
    ExpectSameTables();
    EXPECT_TRUE(guest.notices.empty());
}

TEST_F(BrokerMatchTest, WrongCodesBlockTheirClientAndTheTableStaysOpen) {
    QStringList hostNotes;
    QObject::connect(&host.peer, &BrokerPeer::hostingNote, [&](const QString& note) { hostNotes << note; });
    GoOnline(host);
    GoOnline(guest);
    const BrokerPeer::LobbyTable table = OpenAndFind(false);
    const std::string wrong = table.announcement.code == "000000" ? "000001" : "000000";
    for (int attempt = 1; attempt <= kWrongCodesPerAddress; ++attempt) {
        SCOPED_TRACE(attempt);
        guest.notices.clear();
        QString error;
        ASSERT_TRUE(guest.peer.JoinTable(table.id, wrong, "乙", &error)) << error.toStdString();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !guest.notices.empty(); }, kWaitMs));
        EXPECT_NE(guest.notices[0].find(attempt < kWrongCodesPerAddress ? "加入码不对" : "太多次"),
                  std::string::npos)
            << guest.notices[0];
        ASSERT_TRUE(QTest::qWaitFor([&] { return hostNotes.size() == attempt; }, kWaitMs));
        EXPECT_TRUE(hostNotes.back().contains(QStringLiteral("已拒绝%1次").arg(attempt)));
        EXPECT_TRUE(host.peer.TableOpen());
    }
    // From that client not even the right code gets in; from another it does.
    guest.notices.clear();
    QString error;
    ASSERT_TRUE(guest.peer.JoinTable(table.id, table.announcement.code, "乙", &error));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !guest.notices.empty(); }, kWaitMs));
    EXPECT_NE(guest.notices[0].find("太多次"), std::string::npos) << guest.notices[0];
    // Another player is another key, and so another client id.
    guest.peer.Disconnect();
    guest.peer.SetKey(PlayerKey::Generate());
    GoOnline(guest);
    ASSERT_TRUE(QTest::qWaitFor([&] { return guest.peer.Tables().size() == 1; }, kWaitMs));
    ASSERT_TRUE(guest.peer.JoinTable(table.id, table.announcement.code, "乙", &error)) << error.toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return host.Agreed() && guest.Agreed(); }, kWaitMs));
}

TEST_F(BrokerMatchTest, ABrokerRestartInTheMiddleOfAMatchLosesNoStroke) {
    Meet();
    PlayTurn({kKeyLeft}, 194);
    // The server goes down; the player at the table strikes while it is away.
    broker.Stop();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !host.peer.Online() && !guest.peer.Online(); }, kWaitMs));
    Machine& shooter = AtTable();
    Machine& watcher = Other(shooter);
    const int played = watcher.strokesPlayed;
    shooter.Keys({kKeyUp});
    shooter.Strike(90);
    ASSERT_TRUE(broker.Restart());
    ASSERT_TRUE(QTest::qWaitFor([&] { return host.peer.Online() && guest.peer.Online(); }, kWaitMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return watcher.strokesPlayed == played + 1 && Settled(); }, kWaitMs));
    ExpectSameTables();
    // And the match goes on as before.
    PlayTurn({kKeyDown}, 100);
    ExpectSameTables();
    EXPECT_EQ(host.session()->Resyncs(), 0);
    EXPECT_TRUE(host.notices.empty());
    EXPECT_TRUE(guest.notices.empty());
}

TEST_F(BrokerMatchTest, ASpectatorFindsTheMatchAsItStandsSeesEveryStrokeAndEndsWithTheSameTable) {
    Meet();
    PlayTurn({kKeyLeft}, 194);
    Machine fan;
    GoOnline(fan);
    ASSERT_TRUE(QTest::qWaitFor([&] { return fan.peer.Tables().size() == 1; }, kWaitMs));
    QString error;
    ASSERT_TRUE(fan.peer.Watch(host.peer.ClientId(), &error)) << error.toStdString();
    // The match as it stands, from the host's board.
    // The spectator's match is the host's as its progress text gives it.
    const auto sameText = [&] {
        return WriteProgressText(TakeProgress(fan.match)) == WriteProgressText(TakeProgress(host.match));
    };
    ASSERT_TRUE(QTest::qWaitFor(sameText, kWaitMs));
    // The players see that someone watches.
    ASSERT_TRUE(QTest::qWaitFor([&] { return host.peer.Watchers() == 1; }, kWaitMs));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return guest.window.BottomBar[4] == "网络：连线中　观众1人"; }, kWaitMs))
        << guest.window.BottomBar[4];
    EXPECT_EQ(host.window.BottomBar[4], "网络：连线中　观众1人");

    const std::initializer_list<int> keys[] = {{kKeyUp, kKeyUp}, {kKeyDown, kKeyRight}, {kKeyUp}};
    const double powers[] = {60, 120, 30};
    for (int turn = 0; turn < 3; ++turn) {
        SCOPED_TRACE(turn);
        // The spectator's keys move nothing.
        const GameState before = fan.match;
        fan.Keys({kKeyUp, kKeyEnter});
        EXPECT_EQ(fan.match, before);
        const int seen = fan.strokesPlayed;
        PlayTurn(keys[turn], powers[turn]);
        ASSERT_TRUE(QTest::qWaitFor([&] { return fan.strokesPlayed == seen + 1 && sameText(); }, kWaitMs));
        EXPECT_EQ(fan.window.pictures.deskcopy, host.window.pictures.deskcopy);
    }
    EXPECT_EQ(fan.peer.CurrentSpectator()->StrokesSeen(), 3); // each stroke was played on its table
    EXPECT_TRUE(host.peer.NetworkMatchRunning());
    // Leaving takes the spectator off the players' count.
    fan.peer.StopWatching();
    ASSERT_TRUE(QTest::qWaitFor([&] { return host.peer.Watchers() == 0; }, kWaitMs));
}

TEST_F(BrokerMatchTest, NineBallsPushOutAnswersTravelThroughTheServerToTheOtherPlayerAndTheSpectator) {
    test::NetworkNineBall nineBall;
    Meet();
    ASSERT_EQ(guest.match.Game, GameKind::NineBall);
    Machine fan;
    GoOnline(fan);
    ASSERT_TRUE(QTest::qWaitFor([&] { return fan.peer.Tables().size() == 1; }, kWaitMs));
    QString error;
    ASSERT_TRUE(fan.peer.Watch(host.peer.ClientId(), &error)) << error.toStdString();
    const auto fanHasTheMatch = [&] {
        return WriteProgressText(TakeProgress(fan.match)) == WriteProgressText(TakeProgress(host.match)) &&
               TakeMatchRules(fan.match) == TakeMatchRules(host.match);
    };
    ASSERT_TRUE(QTest::qWaitFor(fanHasTheMatch, kWaitMs));
    ASSERT_EQ(fan.match.Game, GameKind::NineBall);

    // The break, and a yes to the push-out from the player at the table;
    // then the push-out, and the other player hands the table back.
    struct Turn {
        std::initializer_list<int> keys;
        double power;
        MessageAnswer answer;
        PushOut after;
    };
    const Turn turns[] = {
        {{kKeyLeft}, 194, MessageAnswer::Yes, PushOut::Declared},
        {{kKeyUp}, 40, MessageAnswer::No, PushOut::None},
    };
    int answers = 0;
    for (const Turn& turn : turns) {
        SCOPED_TRACE(turn.power);
        const int seen = fan.strokesPlayed;
        const uint32_t shot = host.session()->Shot();
        screen.answers = {turn.answer};
        PlayTurn(turn.keys, turn.power);
        // The answer is a shot of its own, taken on both tables.
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return Settled() && host.session()->Shot() == shot + 2; }, kWaitMs));
        ++answers;
        EXPECT_EQ(host.questionsAsked + guest.questionsAsked, answers);
        EXPECT_EQ(host.match.Rules.Push, turn.after);
        ExpectSameTables();
        EXPECT_EQ(host.pushOutAnswers, answers);
        EXPECT_EQ(guest.pushOutAnswers, answers);
        // The spectator played the stroke and took the answer as it came.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return fan.strokesPlayed == seen + 1 && fan.pushOutAnswers == answers && fanHasTheMatch();
            },
            kWaitMs));
        EXPECT_EQ(fan.questionsAsked, 0);
    }
    EXPECT_EQ(host.session()->Resyncs(), 0);
    EXPECT_TRUE(host.notices.empty());
    EXPECT_TRUE(guest.notices.empty());
}

// When a player leaves, the spectator is told, and its status no longer says
// that it watches.
TEST_F(BrokerMatchTest, ASpectatorIsToldWhenTheMatchBreaksOff) {
    Meet();
    Machine fan;
    GoOnline(fan);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !fan.peer.Tables().empty(); }, kWaitMs));
    QString error;
    ASSERT_TRUE(fan.peer.Watch(host.peer.ClientId(), &error)) << error.toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return fan.window.BottomBar[4] == "网络：观看中"; }, kWaitMs));
    guest.peer.Leave(ByeReason::Disconnect);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !fan.notices.empty(); }, kWaitMs));
    EXPECT_NE(fan.notices[0].find("中断"), std::string::npos) << fan.notices[0];
    EXPECT_FALSE(fan.peer.Watching());
    EXPECT_NE(fan.window.BottomBar[4], "网络：观看中");
    EXPECT_EQ(fan.notices.size(), 1u);
}

// Thirty ids that say once that they watch, and never again (as a game that
// stopped without a word), leave the count; a spectator that is still there stays.
TEST_F(BrokerMatchTest, OnlySpectatorsWhosePresenceIsSaidAgainAreCounted) {
    host.peer.SetPresenceSeconds(2);
    Meet();
    Machine fan;
    fan.peer.SetPresenceSeconds(2);
    GoOnline(fan);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !fan.peer.Tables().empty(); }, kWaitMs));
    QString error;
    ASSERT_TRUE(fan.peer.Watch(host.peer.ClientId(), &error)) << error.toStdString();
    std::vector<std::unique_ptr<MqttLink>> crowd;
    for (int i = 0; i < 30; ++i) {
        crowd.push_back(std::make_unique<MqttLink>());
        crowd.back()->Open(Server(), NewClientId(), {});
    }
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return std::all_of(crowd.begin(), crowd.end(), [](const auto& l) { return l->Connected(); }); },
        kWaitMs));
    for (auto& link : crowd)
        link->Publish(WatchTopic(host.peer.ClientId(), link->ClientId()), QByteArray("1"), true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return host.peer.Watchers() == 31; }, kWaitMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return host.peer.Watchers() == 1; }, 3 * kWaitMs));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return guest.window.BottomBar[4] == "网络：连线中　观众1人"; }, kWaitMs))
        << guest.window.BottomBar[4];
    // The real spectator, still there, is counted after many lives of a presence.
    EXPECT_FALSE(QTest::qWaitFor([&] { return host.peer.Watchers() == 0; }, 6000));
}

TEST_F(BrokerMatchTest, AStrokeFromAnyoneButTheOpponentNeverReachesTheTable) {
    Meet();
    Listener monitor(broker.Port(), std::string(kTopicRoot) + "/#");
    ASSERT_TRUE(QTest::qWaitFor([&] { return monitor.link.Connected(); }, kWaitMs));
    MqttLink stranger;
    stranger.Open(Server(), NewClientId(), {});
    ASSERT_TRUE(QTest::qWaitFor([&] { return stranger.Connected(); }, kWaitMs));

    const GameState hostBefore = host.match;
    const GameState guestBefore = guest.match;
    Stroke stroke{1, 1, 45, 194, 45, 3, 360};
    const std::optional<std::string> frame = EncodeFrame(stroke);
    ASSERT_TRUE(frame);
    const QByteArray body = QByteArray::fromStdString(frame->substr(kFrameHeaderBytes));
    const std::string table = host.peer.ClientId();
    struct Attempt {
        std::string topic;
        bool brokerLetsItThrough;
    };
    const Attempt attempts[] = {
        {SeatTopic(table, table), false},                 // into the host's seat
        {SeatTopic(table, guest.peer.ClientId()), false}, // into the guest's seat
        {LobbyTopic(table), false},                       // over the host's announcement
        {SeatTopic(table, stranger.ClientId()), true},    // its own seat: heard by nobody who plays
        {WatchTopic(table, stranger.ClientId()), true},   // its own presence
    };
    for (const Attempt& a : attempts)
        ASSERT_TRUE(stranger.Publish(a.topic, body));
    // The last allowed message arriving means everything before it was handled.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return monitor.Heard(attempts[4].topic, body.toStdString()); }, kWaitMs));
    for (const Attempt& a : attempts) {
        SCOPED_TRACE(a.topic);
        EXPECT_EQ(monitor.Heard(a.topic, body.toStdString()), a.brokerLetsItThrough);
    }
    // Neither table moved, nobody stopped playing, and the match goes on.
    QCoreApplication::processEvents();
    EXPECT_EQ(host.match, hostBefore);
    EXPECT_EQ(guest.match, guestBefore);
    EXPECT_EQ(host.strokesPlayed + guest.strokesPlayed, 0);
    EXPECT_TRUE(host.peer.NetworkMatchRunning());
    EXPECT_TRUE(guest.peer.NetworkMatchRunning());
    PlayTurn({kKeyLeft}, 194);
    ExpectSameTables();
}

// Anyone may connect with anyone's client id: the server then closes the real
// player's connection and gives the newcomer its rights. What the impostor
// says under that id counts for nothing, and the real player is back at once.
TEST_F(BrokerMatchTest, AnImpostorOfEitherPlayersIdMovesNoBallAndErasesNoTable) {
    Machine onlooker;
    GoOnline(onlooker);
    Meet();
    PlayTurn({kKeyLeft}, 194);
    ASSERT_TRUE(QTest::qWaitFor([&] { return onlooker.peer.Tables().size() == 1; }, kWaitMs));
    Listener monitor(broker.Port(), std::string(kTopicRoot) + "/#");
    ASSERT_TRUE(QTest::qWaitFor([&] { return monitor.link.Connected(); }, kWaitMs));

    Machine& shooter = AtTable();
    const std::string table = host.peer.ClientId();
    const PlayerKey impostorKey = PlayerKey::Generate();
    const auto strokeBody = [&](Machine& m) {
        Stroke stroke{m.session()->Generation(), m.session()->Shot(), 45, 194, 45, 3, 360};
        return EncodeFrame(stroke)->substr(kFrameHeaderBytes);
    };
    struct Attempt {
        std::string what;
        Machine* victim;
        std::string topic;
        std::string payload;
        bool retain;
    };
    SealedFrame sealed;
    sealed.sequence = 1000; // far ahead of anything the players have sent
    sealed.body = strokeBody(shooter);
    Announcement fake;
    fake.host = "假";
    fake.code = "123456";
    fake.round = {9};
    fake.at = 1;
    const std::vector<Attempt> attempts = {
        {"a bare stroke in the player's seat", &shooter, SeatTopic(table, shooter.peer.ClientId()),
         strokeBody(shooter), false},
        {"a stroke sealed by the impostor's own key", &shooter, SeatTopic(table, shooter.peer.ClientId()),
         SealFrame(impostorKey, SeatTopic(table, shooter.peer.ClientId()), sealed), false},
        {"an empty entry over the host's table", &host, LobbyTopic(table), std::string(), true},
        {"an entry of the impostor's own under the host's id", &host, LobbyTopic(table),
         *SignAnnouncement(fake, impostorKey), true},
    };
    for (const Attempt& a : attempts) {
        SCOPED_TRACE(a.what);
        const int refusedBefore = host.peer.RefusedFrames() + guest.peer.RefusedFrames();
        MqttLink impostor;
        QObject::connect(&impostor, &MqttLink::connected,
                         [&] { impostor.Publish(a.topic, QByteArray::fromStdString(a.payload), a.retain); });
        impostor.Open(Server(), a.victim->peer.ClientId(), {});
        // The server let it through under the stolen id.
        ASSERT_TRUE(QTest::qWaitFor([&] { return monitor.Heard(a.topic, a.payload); }, kWaitMs));
        impostor.Close();
        // The real player is back, and the table is in every lobby again.
        ASSERT_TRUE(QTest::qWaitFor([&] { return a.victim->peer.Online(); }, kWaitMs));
        if (!a.payload.empty() && a.topic != LobbyTopic(table)) {
            ASSERT_TRUE(QTest::qWaitFor(
                [&] { return host.peer.RefusedFrames() + guest.peer.RefusedFrames() > refusedBefore; },
                kWaitMs));
        }
        EXPECT_EQ(host.strokesPlayed + guest.strokesPlayed, 1);
        ASSERT_EQ(onlooker.peer.Tables().size(), 1u);
        EXPECT_EQ(onlooker.peer.Tables()[0].announcement.host, "甲");
    }
    Machine newcomer;
    GoOnline(newcomer);
    ASSERT_TRUE(QTest::qWaitFor([&] { return newcomer.peer.Tables().size() == 1; }, kWaitMs));
    EXPECT_EQ(newcomer.peer.Tables()[0].announcement.host, "甲");
    EXPECT_EQ(newcomer.peer.Tables()[0].announcement.key, host.peer.Key());

    // Nobody was told anything, and the match goes on.
    EXPECT_TRUE(host.notices.empty());
    EXPECT_TRUE(guest.notices.empty());
    PlayTurn({kKeyUp}, 120);
    ExpectSameTables();
}

// A stranger giving wrong codes as fast as the host refuses them: each
// refusal reaches the stranger alone, and the real guest's greeting waits its
// turn instead of being dropped.
TEST_F(BrokerMatchTest, AStrangerRefusedAgainAndAgainDoesNotKeepTheRealGuestOut) {
    Machine stranger;
    GoOnline(host);
    GoOnline(guest);
    GoOnline(stranger);
    const BrokerPeer::LobbyTable table = OpenAndFind(false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return stranger.peer.Tables().size() == 1; }, kWaitMs));
    const std::string wrong = table.announcement.code == "000000" ? "000001" : "000000";
    const auto strangerTries = [&] {
        if (!stranger.session() || stranger.session()->Ended())
            stranger.peer.JoinTable(table.id, wrong, "丙", nullptr);
    };
    // The stranger's first try is answered at once; its second waits for the host's pace.
    strangerTries();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            strangerTries();
            return stranger.notices.size() >= 1 && stranger.session() && !stranger.session()->Ended();
        },
        kWaitMs));
    QString error;
    ASSERT_TRUE(guest.peer.JoinTable(table.id, table.announcement.code, "乙", &error)) << error.toStdString();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            strangerTries();
            return host.Agreed() && guest.Agreed();
        },
        kWaitMs));
    EXPECT_EQ(guest.match.PlayerBName, "乙");
    EXPECT_TRUE(guest.notices.empty()) << guest.notices[0];
    ASSERT_FALSE(stranger.notices.empty());
    EXPECT_NE(stranger.notices[0].find("加入码不对"), std::string::npos) << stranger.notices[0];
    // Once the table is taken, the stranger hears that it is.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            strangerTries();
            return stranger.notices.back().find("已经有对手") != std::string::npos;
        },
        kWaitMs));
    PlayTurn({kKeyLeft}, 194);
    ExpectSameTables();
}

// The server away for longer than the opponent's silence limit: both sides
// wait and say why, and the match goes on afterwards; away too long, the
// match ends with that reason.
TEST_F(BrokerMatchTest, AServerAwayLongerThanTheSilenceLimitDoesNotEndTheMatch) {
    Meet();
    PlayTurn({kKeyLeft}, 194);
    broker.Stop();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !host.peer.Online() && !guest.peer.Online(); }, kWaitMs));
    EXPECT_EQ(host.window.BottomBar[4], "网络：与服务器的连接中断，正在重连…");
    // The outage itself: longer than the opponent's silence limit.
    QTest::qWait(static_cast<int>(kSilenceLimitMs + 1500));
    ASSERT_TRUE(broker.Restart());
    ASSERT_TRUE(QTest::qWaitFor([&] { return host.peer.Online() && guest.peer.Online(); }, kWaitMs));
    ASSERT_TRUE(host.notices.empty()) << host.notices[0];
    ASSERT_TRUE(guest.notices.empty()) << guest.notices[0];
    PlayTurn({kKeyUp}, 90);
    ExpectSameTables();
    EXPECT_EQ(host.session()->Resyncs(), 0);

    // Away longer than the limit (made short here), the match ends and says why.
    host.peer.SetLimits(2000, BrokerPeer::kLobbyEntrySeconds);
    guest.peer.SetLimits(2000, BrokerPeer::kLobbyEntrySeconds);
    broker.Stop();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !host.notices.empty() && !guest.notices.empty(); }, kWaitMs));
    EXPECT_NE(host.notices[0].find("与服务器的连接中断了2秒以上"), std::string::npos) << host.notices[0];
    EXPECT_TRUE(host.match.GameActive);
}

// Twenty clients pour thousands of lobby entries onto the server during a
// match: the players, who do not follow the lobby while they play, go on.
TEST_F(BrokerMatchTest, AStormOfLobbyEntriesDuringAMatchDoesNotEndIt) {
    Meet();
    PlayTurn({kKeyLeft}, 194);
    std::vector<std::unique_ptr<MqttLink>> storm;
    for (int i = 0; i < 20; ++i) {
        storm.push_back(std::make_unique<MqttLink>());
        storm.back()->Open(Server(), NewClientId(), {});
    }
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return std::all_of(storm.begin(), storm.end(), [](const auto& l) { return l->Connected(); }); },
        kWaitMs));
    const QByteArray junk(400, 'x');
    for (int round = 0; round < 300; ++round)
        for (auto& link : storm)
            link->Publish(LobbyTopic(link->ClientId()), junk, true);
    PlayTurn({kKeyUp}, 150);
    PlayTurn({kKeyDown}, 60);
    ExpectSameTables();
    EXPECT_TRUE(host.notices.empty());
    EXPECT_TRUE(guest.notices.empty());
    EXPECT_TRUE(host.peer.NetworkMatchRunning());
}

TEST_F(BrokerMatchTest, AnOversizeMessageIsRefusedByTheClientItself) {
    MqttLink link;
    link.Open(Server(), NewClientId(), {});
    ASSERT_TRUE(QTest::qWaitFor([&] { return link.Connected(); }, kWaitMs));
    const std::string topic = SeatTopic(link.ClientId(), link.ClientId());
    EXPECT_FALSE(link.Publish(topic, QByteArray(static_cast<int>(kMaxBrokerMessageBytes) + 1, 'x')));
    EXPECT_TRUE(link.Publish(topic, QByteArray(static_cast<int>(kMaxBrokerMessageBytes), 'x')));
    EXPECT_FALSE(link.Publish("deskpool/1/#", QByteArray("x")));
    EXPECT_EQ(link.Oversize(), 1);
}

} // namespace
} // namespace pool::net
