// A network match between two sides in one process over 127.0.0.1: each side
// has a match of its own (the program-wide match and window model are
// swapped in while the side works), its own game table and its own peer;
// the bytes go through real sockets.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "assets/DeskPictures.h"
#include "history/History.h"
#include "history/Replay.h"
#include "history/ShotLog.h"
#include "network/Fingerprint.h"
#include "network/GameTable.h"
#include "network/Seat.h"
#include "network/qt/NetworkPeer.h"
#include "platform/Desk.h"
#include "progress/MatchFile.h"
#include "progress/PanelModel.h"
#include "progress/ProgressFile.h"
#include "rules/RulesPlay.h"
#include "table/GameState.h"
#include "table/TipGrid.h"
#include "tests/support/NetworkNineBall.h"
#include "tests/support/RecordingScreen.h"
#include "window/Keyboard.h"

namespace pool::net {
namespace {

// An upper bound, not a delay: qWaitFor runs the event loop and returns as soon as its condition
// holds, so only a failing test waits this long. That same loop moves both peers' sockets and
// timers, since host and guest share the process and its thread.
constexpr int kWaitMs = 5000;
// For what waits on the host's pace of tries or its greeting time.
constexpr int kSlowWaitMs = 30000;

// One machine: its match, its window model, its table and its peer.
class Machine final : public MatchTable {
  public:
    // The stroke callback names pool::PlayStroke in full because the plain name would find this
    // class's own PlayStroke, which takes a Stroke. The peer gets the machine itself as its
    // MatchTable, so what it asks of the table passes through the overrides below and works on
    // this machine's match.
    Machine() : table_([] { pool::PlayStroke(); }), peer(*this) {
        match = GameState{};
        window = Desk{};
        LoadDeskPictures(window);
        peer.SetDealing([this] { table_.DealRacks(); }, [this] { table_.StopDealing(); });
        peer.SetNoticeSink([this](const std::string& text) { notices.push_back(text); });
    }

    // The program-wide match and model are this machine's until Leave.
    void Enter() {
        // Calls nest: a key handled inside In may reach the peer, which asks this machine for its
        // aim or record and enters again. Only the outermost call swaps. A second swap would put
        // the idle match back into the global in the middle of the work.
        if (depth_++ > 0)
            return;
        // From here until Leave the machine's state lives in the globals, and the members hold
        // what was displaced. Code run inside In must therefore read and write game and desk,
        // while tests look at match and window between calls.
        std::swap(game, match);
        std::swap(desk, window);
        // The watcher goes with the swapped match: game code that runs while this machine is
        // entered deals with this machine's peer, and between machines no watcher is set.
        SetSeatWatcher(&peer);
    }
    void Leave() {
        // Undoes Enter in pairs: with depth_ at 2 an inner Leave brings it to 1 and returns, and
        // the outer one brings it to 0 and swaps back. If two machines are ever entered at once,
        // they must leave in the reverse order for each match to get home.
        if (--depth_ > 0)
            return;
        SetSeatWatcher(nullptr);
        std::swap(game, match);
        std::swap(desk, window);
    }
    // Runs f with this machine's match in the globals. The result is held by value before Leave,
    // so it is worked out from the right match and does not refer into state that is about to be
    // swapped away. The void case needs its own branch because no variable can hold a void result.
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
        // The peer calls these overrides from socket and timer events, when no machine need be
        // entered, so each one enters for itself. When the call comes from inside this machine's
        // own work, the depth count makes that harmless.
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
    MatchRulesRecord Rules() override {
        return In([&] { return table_.Rules(); });
    }
    void CommitRules(const MatchRulesRecord& r) override {
        In([&] { table_.CommitRules(r); });
    }
    void Restore(const ProgressRecord& r) override {
        In([&] { table_.Restore(r); });
    }
    void Correct(const ProgressRecord& r) override {
        In([&] { table_.Correct(r); });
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
        // Counted before the stroke is played, and events are handled while the balls run. A
        // raised count therefore means only that the stroke has begun; tests that need its result
        // also wait for Settled or for the session's end.
        ++strokesPlayed;
        lastPlayed = s;
        In([&] { table_.PlayStroke(s); });
    }
    void ShowNetworkStatus(const std::string& text) override {
        In([&] { table_.ShowNetworkStatus(text); });
    }
    // Hands out a reference to the table's own deck without a swap: the caller uses it after this
    // call has returned, when a swap made here would already be undone.
    RackDeck& Deck() override { return table_.Deck(); }
    RackFrames DrawRackFrames() override {
        return In([&] { return table_.DrawRackFrames(); });
    }
    PushOut PushOutState() override {
        return In([&] { return table_.PushOutState(); });
    }
    bool AskPushOut(PushOut question) override {
        // The test's hook runs before this call enters, so it can wait on the event loop and work
        // with the other machine before the question reaches the table. The answer then comes from
        // the table as usual.
        ++questionsAsked;
        // The box is open: events go on arriving meanwhile.
        if (whileAsked)
            whileAsked(question);
        return In([&] { return table_.AskPushOut(question); });
    }
    void AnswerPushOut(PushOutAnswer answer) override {
        In([&] { table_.AnswerPushOut(answer); });
    }

    // The player at this machine's keyboard.
    void Keys(std::initializer_list<int> keys) {
        // Each key is pressed and released before the next, so a key listed twice counts as two
        // taps. The whole list runs under one Enter.
        In([&] {
            for (int key : keys) {
                KeyDown(key);
                KeyUp(key);
            }
        });
    }
    void Strike(double power) {
        In([&] {
            // Power and phase are put in place by hand and Enter is then pressed, so the stroke
            // has exactly the power the test names and not one that depends on timing. The fields
            // are those of the global game, which is this machine's match inside In.
            game.PowerValue = power;
            game.KeyPhase = "Hit";
            KeyDown(kKeyEnter);
        });
    }
    void Click(double x, double y) {
        In([&] { PressTableHere(x, y); });
    }

    Session* session() const { return peer.CurrentSession(); }
    // There is no session before a connection or after its end. The null check makes Agreed plain
    // false then, so waits may poll it at any moment.
    bool Agreed() const { return session() && session()->Agreed(); }

    GameState match;
    Desk window;

  private:
    // Declared ahead of the peer, which calls into it: members are built in this order and
    // destroyed in the reverse one, so the table is there for the peer's whole life.
    GameTable table_;
    // How many Enter calls are open; the match is in the globals while this is above zero.
    int depth_ = 0;

  public:
    NetworkPeer peer;
    std::vector<std::string> notices;
    int strokesPlayed = 0;
    Stroke lastPlayed;
    int questionsAsked = 0; // push-out questions put to this machine's player
    // Called with the question each time this player is asked; left empty, it is skipped.
    std::function<void(PushOut)> whileAsked;
};

class LoopbackMatchTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The fixture's machines already exist when this runs. It clears only the program-wide
        // state, which is what a machine swaps out, so nothing an earlier test left in the globals
        // lies under this one.
        game = GameState{};
        desk = Desk{};
    }

    // Starts hosting and returns the port the system picked, which differs from run to run and
    // must be passed to Join. With resume the host offers the match already on its table. A
    // failure is reported with EXPECT because gtest's ASSERT macros can't be used in a function
    // that returns a value.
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

    // Only starts the attempt; success or refusal comes later through the event loop. The caller
    // waits for Agreed or for a notice, and may pass a wrong code to get refused.
    void Join(uint16_t port, const std::string& code = "246810") {
        NetworkPeer::JoinOptions options;
        options.host = QStringLiteral("127.0.0.1");
        options.port = port;
        options.code = code;
        options.name = "乙";
        guest.peer.Join(options);
    }

    // Returns once both sides have agreed on the opening match, which is shot 0 of the session.
    void Connect(bool resume = false) {
        Join(Host(resume));
        ASSERT_TRUE(QTest::qWaitFor([&] { return host.Agreed() && guest.Agreed(); }, kWaitMs));
    }

    // The host plays side A and the guest side B in both matches. The host's copy decides here, so
    // ask only when the two tables agree, after Connect or Settled.
    Machine& AtTable() { return host.match.Shooter == "A" ? host : guest; }
    Machine& Other(Machine& m) { return &m == &host ? guest : host; }

    // Both machines agree on the shot just played.
    bool Settled() const {
        // Agreement alone is not enough: one side may already have closed the shot while the other
        // still stands agreed on the one before. Equal shot numbers rule that out. The Agreed
        // calls come first because they also prove that both sessions exist.
        return host.Agreed() && guest.Agreed() && host.session()->Shot() == guest.session()->Shot();
    }

    // Declared before the machines, so it outlives them. It supplies the answers to message boxes,
    // keeps the messages shown and calls the test's hook on each event pass.
    test::RecordingScreen screen;
    Machine host;
    Machine guest;
};

TEST_F(LoopbackMatchTest, AScriptedRoundPlaysOnBothTablesWithEqualHashesAfterEveryShot) {
    Connect();
    EXPECT_EQ(guest.match.PlayerAName, "甲");
    EXPECT_EQ(guest.match.PlayerBName, "乙");
    // Entry 4 of the bottom bar is where the network status is shown; other tests wait on its text
    // to see what a player is being told.
    EXPECT_EQ(host.window.BottomBar[4], "网络：连线中");
    EXPECT_EQ(guest.window.pictures.background, host.window.pictures.background);

    // The script fixes the keys and the power but not who plays. Who strikes next follows from the
    // shot before, so each turn asks AtTable.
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
        // Both an aiming key and Enter are tried. The comparison covers the whole match, so a
        // moved aim, a changed phase or a started stroke would each show.
        watcher.Keys({kKeyUp, kKeyEnter});
        EXPECT_EQ(watcher.match, watcherBefore);
        // The aim reaches the other table.
        shooter.Keys(turn.keys);
        // The angles are compared with == on purpose: the watcher must take the shooter's exact
        // value, since a rounded one would send the balls elsewhere.
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return watcher.match.AimAngle == shooter.match.AimAngle; }, kWaitMs));
        EXPECT_EQ(watcher.window.pictures.background, shooter.window.pictures.background);
        // The ball in hand is placed by the player at the table.
        if (shooter.match.CueInHand) {
            // Waiting for the watcher to drop CueInHand shows that the placement arrived as its
            // own message, before any stroke.
            shooter.Click(386, 60);
            ASSERT_TRUE(QTest::qWaitFor([&] { return !watcher.match.CueInHand; }, kWaitMs));
        }
        // Taken before Strike, because events are handled while the shot runs and the watcher may
        // have begun the stroke by the time Strike returns.
        const int played = watcher.strokesPlayed;
        shooter.Strike(turn.power);
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return watcher.strokesPlayed == played + 1 && Settled(); }, kWaitMs));
        // The hash covers the progress record; the full comparison after it also covers what the
        // record leaves out, and the picture and bar show that both windows were redrawn from that
        // state.
        EXPECT_EQ(MatchHash(TakeProgress(host.match)), MatchHash(TakeProgress(guest.match)));
        EXPECT_EQ(host.match, guest.match);
        EXPECT_EQ(host.window.pictures.background, guest.window.pictures.background);
        EXPECT_EQ(host.window.BottomBar, guest.window.BottomBar);
    }
    // Without this the equalities above would prove little: a corrected guest has the same table
    // as the host too. Zero resyncs means that both machines worked out the same result by
    // themselves.
    EXPECT_EQ(host.session()->Resyncs(), 0);
    EXPECT_EQ(guest.session()->Resyncs(), 0);
    EXPECT_TRUE(host.notices.empty());
    EXPECT_TRUE(guest.notices.empty());
}

// The balls of two matches to the last bit (== takes -0 for 0).
bool SameBallBits(const GameState& a, const GameState& b) {
    // Taking the arguments by reference keeps arrays as arrays, so sizeof x is the size of the
    // whole array and one memcmp covers all the balls. With a pointer it would compare only the
    // first few bytes.
    const auto same = [](const auto& x, const auto& y) { return std::memcmp(&x, &y, sizeof x) == 0; };
    return same(a.BallX, b.BallX) && same(a.BallY, b.BallY) && same(a.BallVX, b.BallVX) &&
           same(a.BallVY, b.BallVY) && same(a.BallSpeed, b.BallSpeed) && same(a.BallAngle, b.BallAngle);
}

TEST_F(LoopbackMatchTest, RealTableStrokesWithSideDrawAndFollowEndOnTheSameBitsOnBothMachines) {
    // The host's new match is on the real table, and the table goes with it.
    SetMatchChoiceMemory(
        [] {
            return MatchChoice{TableKind::Real, GameKind::Points, kDefaultRaceTo};
        },
        nullptr);
    // Takes the hook away on every way out, including the early return of a failed ASSERT.
    // Otherwise later tests in the same program would start on the real table.
    struct Forget {
        ~Forget() { SetMatchChoiceMemory(nullptr, nullptr); }
    } forget;
    Connect();
    ASSERT_EQ(host.match.Table, TableKind::Real);
    ASSERT_EQ(guest.match.Table, TableKind::Real);

    constexpr int I = kKeyTipUp, K = kKeyTipDown, J = kKeyTipLeft, L = kKeyTipRight, C = kKeyTipCentre;
    struct Turn {
        const char* what;
        std::initializer_list<int> keys; // aim and tip
        double power;
        CueTip tip;
    };
    const Turn turns[] = {
        {"break with running side", {kKeyLeft, C, L, L, L, L}, 194, GridTip(4, 0)},
        {"full draw", {kKeyUp, C, K, K, K, K, K, K, K, K}, 90, GridTip(0, -8)},
        {"follow with left side", {kKeyDown, kKeyRight, C, I, I, I, I, I, I, J, J, J}, 120, GridTip(-3, 6)},
        {"soft stroke with full left side", {kKeyUp, C, J, J, J, J, J, J, J, J}, 40, GridTip(-8, 0)},
        {"draw with right side", {kKeyDown, kKeyDown, C, K, K, K, K, K, L, L, L, L, L}, 150, GridTip(5, -5)},
        {"full follow at full strength", {kKeyLeft, kKeyLeft, C, I, I, I, I, I, I, I, I}, 194, GridTip(0, 8)},
    };
    for (const Turn& turn : turns) {
        SCOPED_TRACE(turn.what);
        Machine& shooter = AtTable();
        Machine& watcher = &shooter == &host ? guest : host;
        if (shooter.match.CueInHand) {
            // Placed before the aim keys here, so the aim and tip compared below are the last
            // things to change before the stroke.
            shooter.Click(386, 60);
            ASSERT_TRUE(QTest::qWaitFor([&] { return !watcher.match.CueInHand; }, kWaitMs));
        }
        // The aim and the tip reach the other table before the stroke.
        shooter.Keys(turn.keys);
        // Checks the keys on the shooter's own machine first, so a wrong tip from the keyboard is
        // not mistaken for one lost on the way.
        ASSERT_EQ(shooter.match.Tip, turn.tip);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return watcher.match.AimAngle == shooter.match.AimAngle && watcher.match.Tip == turn.tip; },
            kWaitMs));
        // Remembered to show that a stroke really took place: two tables on which nothing moved
        // would pass every comparison below. A ball in hand counts as moved, since it has left its
        // place.
        const double cueX = shooter.match.BallX[0], cueY = shooter.match.BallY[0];
        const int played = watcher.strokesPlayed;
        shooter.Strike(turn.power);
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return watcher.strokesPlayed == played + 1 && Settled(); }, kWaitMs));
        // The other machine struck with the tip chosen here, to the bit.
        EXPECT_EQ(watcher.lastPlayed.tip, turn.tip);
        EXPECT_EQ(watcher.lastPlayed.power, turn.power);
        EXPECT_TRUE(host.match.CueInHand || host.match.BallX[0] != cueX || host.match.BallY[0] != cueY)
            << "the cue ball did not move";
        // This form takes the match rules into the hash as well, so a difference in the rules'
        // state shows even when the balls agree.
        const uint64_t hostHash = MatchHash(TakeProgress(host.match), TakeMatchRules(host.match));
        EXPECT_EQ(hostHash, MatchHash(TakeProgress(guest.match), TakeMatchRules(guest.match)));
        EXPECT_TRUE(SameBallBits(host.match, guest.match));
        EXPECT_EQ(host.match, guest.match);
        EXPECT_EQ(host.window.pictures.background, guest.window.pictures.background);
    }
    // Every hash agreed as it came: nothing had to be corrected.
    EXPECT_EQ(host.session()->Resyncs(), 0);
    EXPECT_EQ(guest.session()->Resyncs(), 0);
    EXPECT_TRUE(host.notices.empty());
    EXPECT_TRUE(guest.notices.empty());
}

TEST_F(LoopbackMatchTest, NineBallsPushOutIsAnsweredOnTheMachineOfThePlayerAtTheTableAndTakenOnBoth) {
    // Must stand before Connect, so that the match the host opens is nine-ball. The guest is told
    // nothing separately and gets the game with the match.
    test::NetworkNineBall nineBall;
    Connect();
    ASSERT_EQ(guest.match.Game, GameKind::NineBall);
    // While one player's box is open, the other machine says who is choosing
    // and its keys move nothing; nobody plays.
    for (Machine* m : {&host, &guest})
        m->whileAsked = [&, m](PushOut question) {
            // The hook captures m by value, since the loop variable moves on while the hook is
            // kept. Each machine thus has a hook that knows which side was asked.
            Machine& other = Other(*m);
            // There are two kinds of question: whether to push out, put to the player after the
            // break, and who shall shoot, put to the opponent after the push-out.
            const char* status =
                question == PushOut::Available ? "网络：对方在考虑是否推杆" : "网络：对方在选择由谁击球";
            // This wait runs inside the open question, so the other machine receives and shows the
            // status while the asked player has not yet answered.
            EXPECT_TRUE(QTest::qWaitFor([&] { return other.window.BottomBar[4] == status; }, kWaitMs))
                << other.window.BottomBar[4];
            EXPECT_FALSE(other.In([] { return LocalPlayerAtTable(); }));
            EXPECT_FALSE(m->In([] { return LocalPlayerAtTable(); }));
            const GameState before = other.match;
            other.Keys({kKeyUp, kKeyEnter});
            EXPECT_EQ(other.match, before);
        };
    // Run after each answer: the tables must match and both status lines must be back to the plain
    // connected text, with no thinking notice left behind.
    const auto expectSameTables = [&] {
        EXPECT_EQ(host.match, guest.match);
        EXPECT_EQ(MatchHash(TakeProgress(host.match), TakeMatchRules(host.match)),
                  MatchHash(TakeProgress(guest.match), TakeMatchRules(guest.match)));
        EXPECT_EQ(host.window.BottomBar[4], "网络：连线中");
        EXPECT_EQ(guest.window.BottomBar[4], "网络：连线中");
    };

    // The break offers the push-out to whoever is at the table after it: yes.
    screen.answers = {MessageAnswer::Yes};
    // The host is side A and breaks. The answer was queued beforehand because the question comes
    // up by itself once the break has ended.
    host.Keys({kKeyLeft});
    host.Strike(194);
    // The match is shot 0, the break 1, the answer 2.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Settled() && host.session()->Shot() == 3; }, kWaitMs))
        << static_cast<int>(host.match.Rules.Push) << " " << static_cast<int>(guest.match.Rules.Push)
        << " shots " << host.session()->Shot() << " " << guest.session()->Shot() << " agreed "
        << host.Agreed() << guest.Agreed() << " asked " << host.questionsAsked << guest.questionsAsked << " "
        << host.window.BottomBar[4] << guest.window.BottomBar[4] << host.notices.size()
        << guest.notices.size();
    // Whether the host stays at the table depends on how the break falls, so the test takes
    // whoever is there. Exactly one question must have been put, and on that machine only.
    Machine& pusher = AtTable();
    EXPECT_EQ(pusher.questionsAsked, 1);
    EXPECT_EQ(Other(pusher).questionsAsked, 0);
    EXPECT_EQ(screen.messages.back().title, kPushOutTitle);
    EXPECT_EQ(host.match.Rules.Push, PushOut::Declared);
    expectSameTables();

    // The push-out; the other player hands the table back.
    if (pusher.match.CueInHand) {
        pusher.Click(386, 60);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !Other(pusher).match.CueInHand; }, kWaitMs));
    }
    // Queued for the opponent's question after the push-out. No leaves the shot with the player
    // who pushed out, and so the same machine is expected at the table below.
    screen.answers = {MessageAnswer::No};
    pusher.Keys({kKeyUp});
    pusher.Strike(40);
    // The answer to the first question was shot 2, so the push-out is shot 3 and the opponent's
    // choice shot 4. With all of them settled the session stands at 5.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Settled() && host.session()->Shot() == 5; }, kWaitMs))
        << static_cast<int>(host.match.Rules.Push);
    EXPECT_EQ(Other(pusher).questionsAsked, 1);
    EXPECT_EQ(pusher.questionsAsked, 1);
    // Compares addresses: the very same machine must be at the table, not merely one in an equal
    // state.
    EXPECT_EQ(&AtTable(), &pusher);
    EXPECT_EQ(host.match.Rules.Push, PushOut::None);
    expectSameTables();
    EXPECT_TRUE(pusher.In([] { return LocalPlayerAtTable(); }));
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
    // Set only after Strike has returned, so passes during that call are not counted. On the 60th
    // pass, and only then, the guest's socket is aborted, which drops the connection at once
    // without sending what is still queued.
    screen.onEventPass = [&] {
        if (++steps == 60)
            if (auto* socket = guest.peer.findChild<QTcpSocket*>())
                socket->abort();
    };
    // The count goes up when the stroke begins, so the missing session is what shows that the
    // guest has noticed the break. The host learns of it from its own socket and is waited for
    // separately.
    ASSERT_TRUE(QTest::qWaitFor([&] { return guest.strokesPlayed == 1 && !guest.session(); }, kWaitMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !host.peer.NetworkMatchRunning(); }, kWaitMs));
    screen.onEventPass = nullptr;
    EXPECT_GT(steps, 60); // the shot went on to its end
    // Each side was told, and each plays on at one keyboard with the whole shot.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !host.notices.empty() && !guest.notices.empty(); }, kWaitMs));
    EXPECT_NE(guest.notices[0].find("网络连接中断了"), std::string::npos) << guest.notices[0];
    EXPECT_NE(host.notices[0].find("比赛在本机继续"), std::string::npos) << host.notices[0];
    EXPECT_EQ(host.match, guest.match);
    // The network text has given way to the ordinary one, so the window no longer speaks of a
    // connection.
    EXPECT_EQ(host.window.BottomBar[4], "路线器：启动");
    EXPECT_TRUE(guest.In([] { return LocalPlayerAtTable() && !NetworkMatchRunning(); }));
    // The match that the drop left on the table must still be complete enough to be written as a
    // progress text.
    const std::optional<std::string> stored = WriteProgressText(TakeProgress(host.match));
    ASSERT_TRUE(stored.has_value());

    // The host plays on alone a little, then hosts again with the match on its table.
    host.Keys({kKeyUp});
    // A stroke the guest knows nothing of. It makes the two matches differ, so their equality
    // after the rejoin can only come from the guest taking the host's match.
    host.Strike(40);
    EXPECT_NE(host.match, guest.match);
    Connect(true);
    EXPECT_EQ(TakeProgress(guest.match), TakeProgress(host.match));
    EXPECT_EQ(host.window.pictures.background, guest.window.pictures.background);
    Machine& shooter = AtTable();
    // Read before the stroke from the machine that will watch it, for the same reason as in the
    // scripted round.
    const int played = (&shooter == &host ? guest : host).strokesPlayed;
    shooter.Keys({kKeyUp});
    shooter.Strike(70);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return (&shooter == &host ? guest : host).strokesPlayed == played + 1 && Settled(); },
        kWaitMs));
    EXPECT_EQ(host.match, guest.match);
    EXPECT_EQ(host.session()->Resyncs(), 0);
}

TEST_F(LoopbackMatchTest, AWrongCodeIsRefusedOnBothSidesAndTheHostGoesOnWaiting) {
    QStringList hostNotes;
    // Connected before hosting starts, so the first refusal can't be missed. One note is expected
    // for each refused try.
    QObject::connect(&host.peer, &NetworkPeer::hostingNote, [&](const QString& note) { hostNotes << note; });
    const uint16_t port = Host();
    // Goes one try past the limit. If the limit were 3, tries 1 and 2 would hear that the code is
    // wrong, and tries 3 and 4 that there were too many: the try that reaches the limit already
    // gets the second answer.
    for (int attempt = 1; attempt <= kWrongCodesPerAddress + 1; ++attempt) {
        SCOPED_TRACE(attempt);
        // Cleared before each try, so the wait below sees this try's notice and not the last
        // one's.
        guest.notices.clear();
        Join(port, "135791");
        ASSERT_TRUE(QTest::qWaitFor([&] { return !guest.notices.empty(); }, kWaitMs));
        EXPECT_NE(guest.notices[0].find(attempt < kWrongCodesPerAddress ? "加入码不对" : "太多次"),
                  std::string::npos)
            << guest.notices[0];
        ASSERT_TRUE(QTest::qWaitFor([&] { return hostNotes.size() == attempt; }, kWaitMs));
        EXPECT_TRUE(hostNotes.back().contains(QStringLiteral("已拒绝%1次").arg(attempt)))
            << hostNotes.back().toStdString();
        EXPECT_TRUE(host.peer.Hosting());
        // The notice may come before the attempt is fully over, and the next Join needs the guest
        // to be free again.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !guest.peer.Joining(); }, kWaitMs));
    }
    EXPECT_TRUE(host.notices.empty());
    EXPECT_FALSE(host.match.GameActive); // nobody got in
    EXPECT_TRUE(host.peer.Hosting());
}

TEST_F(LoopbackMatchTest, AStrangersBytesAreRefusedAndTheRightGuestStillGetsIn) {
    const uint16_t port = Host();
    QTcpSocket stranger;
    stranger.connectToHost(QHostAddress::LocalHost, port);
    ASSERT_TRUE(stranger.waitForConnected(kWaitMs));
    // Well-formed text of another protocol, which the host's framing can't take for a greeting.
    // The host must drop it without giving up its wait.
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
    // The port is the one the host used a moment ago. With the listener closed, the connection
    // attempt on the loopback has nobody to answer it.
    QTcpSocket third;
    third.connectToHost(QHostAddress::LocalHost, port);
    EXPECT_FALSE(third.waitForConnected(1000));
    EXPECT_TRUE(host.peer.NetworkMatchRunning());
}

TEST_F(LoopbackMatchTest, LeavingTellsTheOtherMachine) {
    Connect();
    // The reason travels with the goodbye, and the host's notice is worded from it. The host loses
    // only the network: its match stays active on its table.
    guest.peer.Leave(ByeReason::WindowClosed);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !host.notices.empty(); }, kWaitMs));
    EXPECT_NE(host.notices[0].find("对方关闭了游戏窗口"), std::string::npos) << host.notices[0];
    EXPECT_FALSE(host.peer.NetworkMatchRunning());
    EXPECT_TRUE(host.match.GameActive);
}

// ---------------------------------------------------------------- hostile peers

// A peer of the test's own making: a bare socket that sends whatever it is
// told, from an address of the loopback of its choosing, and keeps what the
// host answers.
class Stranger {
  public:
    explicit Stranger(uint16_t port, const char* from = "127.0.0.1") {
        if (QHostAddress(QString::fromLatin1(from)) != QHostAddress(QHostAddress::LocalHost))
            socket.bind(QHostAddress(QString::fromLatin1(from)), 0);
        socket.connectToHost(QHostAddress::LocalHost, port);
    }
    bool Connected() { return socket.waitForConnected(kWaitMs); }
    // Takes only messages that EncodeFrame can put into a frame, since the result is used
    // unchecked. Damaged or forbidden content has to be built by hand and go through SendBytes.
    void Send(const Message& message) { SendBytes(*EncodeFrame(message)); }
    void SendBytes(const std::string& bytes) {
        socket.write(bytes.data(), static_cast<qint64>(bytes.size()));
        socket.flush();
    }
    // What has arrived, decoded.
    void Read() {
        // Reads no more than the frame reader has room for, then takes out every finished frame,
        // which makes room for the next piece. A frame cut in two stays in the reader until its
        // rest arrives. Bodies that don't decode are dropped.
        while (socket.bytesAvailable() > 0 && reader.Room() > 0) {
            const QByteArray bytes = socket.read(static_cast<qint64>(reader.Room()));
            reader.Append(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
            while (const std::optional<std::string> body = reader.Next())
                if (Decoded decoded = DecodeBody(*body); decoded.message)
                    got.push_back(std::move(*decoded.message));
        }
    }
    // Reads before looking at the state, so the host's last words, a Refuse or a Bye sent just
    // before closing, are kept for Last.
    bool Closed() {
        Read();
        return socket.state() == QAbstractSocket::UnconnectedState;
    }
    // Searches from the newest message back and returns a copy, so it stays good when got grows.
    // The filter picks one out of several of a kind, for example the hash of one shot; without it
    // any message of the type will do.
    template <typename T> std::optional<T> Last(std::function<bool(const T&)> which = nullptr) {
        Read();
        for (auto m = got.rbegin(); m != got.rend(); ++m)
            if (const T* found = std::get_if<T>(&*m); found && (!which || which(*found)))
                return *found;
        return std::nullopt;
    }

    QTcpSocket socket;
    FrameReader reader;
    std::vector<Message> got;
};

Hello Greeting(const std::string& code, const std::string& name = "丙") {
    // Version and fingerprint are the real ones, so a refusal can only be about the code or the
    // name.
    return Hello{kProtocolVersion, GameFingerprint(), code, name};
}

TEST_F(LoopbackMatchTest, AConnectionThatNeverGivesTheCodeHoldsNoSeat) {
    QStringList hostNotes;
    QObject::connect(&host.peer, &NetworkPeer::hostingNote, [&](const QString& note) { hostNotes << note; });
    const uint16_t port = Host();
    // A stranger says it is there every second and never gives a code.
    Stranger idle(port);
    ASSERT_TRUE(idle.Connected());
    QTimer beat;
    // The timer fires only while a qWaitFor runs the event loop, which is where the tests spend
    // this time.
    beat.setInterval(1000);
    QObject::connect(&beat, &QTimer::timeout, [&] { idle.Send(Ping{}); });
    beat.start();
    // The host counts this connection as one still in its greeting, which shows that the stranger
    // is at the door before the guest knocks.
    ASSERT_TRUE(QTest::qWaitFor([&] { return host.peer.Greetings() == 1; }, kWaitMs));
    // Meanwhile the real guest knocks, is not told the host is busy, and plays.
    Join(port);
    ASSERT_TRUE(QTest::qWaitFor([&] { return host.Agreed() && guest.Agreed(); }, kSlowWaitMs));
    EXPECT_TRUE(guest.notices.empty());
    // The stranger is turned away the moment the seat is taken.
    ASSERT_TRUE(QTest::qWaitFor([&] { return idle.Closed(); }, kWaitMs));
    const std::optional<Refuse> refusal = idle.Last<Refuse>();
    ASSERT_TRUE(refusal.has_value());
    EXPECT_EQ(refusal->reason, RefuseReason::Busy);

    // Alone at the door, the stranger is let go once the greeting time is up,
    // and the host goes on waiting.
    host.peer.Leave(ByeReason::Disconnect);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !guest.peer.NetworkMatchRunning(); }, kWaitMs));
    hostNotes.clear();
    const uint16_t again = Host();
    Stranger idler(again);
    ASSERT_TRUE(idler.Connected());
    // Cuts the timer from the first stranger, whose connection is closed. The timer itself runs on
    // and beats for the second one.
    QObject::disconnect(&beat, nullptr, nullptr, nullptr);
    QObject::connect(&beat, &QTimer::timeout, [&] { idler.Send(Ping{}); });
    QElapsedTimer waited;
    waited.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return idler.Closed(); }, kSlowWaitMs));
    // Pings went out all the while, so the limit runs from the connection and is not put off by
    // traffic. It must not end early either.
    EXPECT_GE(waited.elapsed(), kGreetingLimitMs);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !hostNotes.isEmpty(); }, kWaitMs));
    EXPECT_TRUE(hostNotes.back().contains(QStringLiteral("没有报上加入码")))
        << hostNotes.back().toStdString();
    EXPECT_TRUE(host.peer.Hosting());
    // The closed connection must also leave the count, or it would go on taking up a place at the
    // door.
    EXPECT_EQ(host.peer.Greetings(), 0);
}

TEST_F(LoopbackMatchTest, WrongCodesBlockTheirAddressOneTryASecondWhileTheHostGoesOnWaiting) {
    QStringList hostNotes;
    QObject::connect(&host.peer, &NetworkPeer::hostingNote, [&](const QString& note) { hostNotes << note; });
    const uint16_t port = Host();
    struct Try {
        const char* code;
        RefuseReason answer;
    };
    std::vector<Try> tries;
    // Counts from 1, so one try fewer than the limit is answered with a plain wrong code. The next
    // wrong one reaches the limit and is told so, and the right code after it meets the block.
    for (int i = 1; i < kWrongCodesPerAddress; ++i)
        tries.push_back({"135791", RefuseReason::WrongCode});
    tries.push_back({"135792", RefuseReason::TooManyCodes}); // the last wrong code it may give
    tries.push_back({"246810", RefuseReason::TooManyCodes}); // even the right code, from there
    QElapsedTimer clock;
    clock.start();
    int tried = 0;
    for (const Try& t : tries) {
        SCOPED_TRACE(t.code);
        // A new connection for each try but the same address, so the count must be kept by address
        // and survive the end of a connection.
        Stranger stranger(port, "127.0.0.2");
        ASSERT_TRUE(stranger.Connected());
        stranger.Send(Greeting(t.code));
        ASSERT_TRUE(QTest::qWaitFor([&] { return stranger.Last<Refuse>().has_value(); }, kSlowWaitMs));
        EXPECT_EQ(stranger.Last<Refuse>()->reason, t.answer);
        ++tried;
        ASSERT_TRUE(QTest::qWaitFor([&] { return hostNotes.size() == tried; }, kWaitMs));
        EXPECT_TRUE(hostNotes.back().contains(QStringLiteral("已拒绝%1次").arg(tried)))
            << hostNotes.back().toStdString();
        EXPECT_TRUE(host.peer.Hosting());
    }
    // The codes were looked at a second apart at the least.
    EXPECT_GE(clock.elapsed(), (kWrongCodesPerAddress - 1) * kTryIntervalMs);
    EXPECT_FALSE(host.match.GameActive);
    // The guest from another address still gets in.
    Join(port);
    ASSERT_TRUE(QTest::qWaitFor([&] { return host.Agreed() && guest.Agreed(); }, kSlowWaitMs));
}

TEST_F(LoopbackMatchTest, AGuestWhoseNameIsRefusedHearsWhy) {
    const uint16_t port = Host();
    // A quotation mark, a name that the game refuses, an empty name, and two bytes of a character
    // whose first byte announces three, so the text is not valid UTF-8.
    for (const std::string name : {"\"", "电脑中级", "", "\xE7\x94"}) {
        SCOPED_TRACE(name);
        Stranger stranger(port);
        ASSERT_TRUE(stranger.Connected());
        // Starts from a valid greeting without its frame header. The next line keeps the 17 bytes
        // ahead of the name and puts a length byte and the raw name after them, so the name goes
        // out just as listed.
        std::string hello = EncodeFrame(Greeting("246810"))->substr(kFrameHeaderBytes);
        hello = hello.substr(0, 17) + static_cast<char>(name.size()) + name;
        // The header is the body's length, high byte first; the high byte can be 0 because these
        // bodies are short. For the quotation mark the body is 17 + 1 + 1 = 19 bytes, so the frame
        // begins with 0 and 19. The braces make a string of these two characters.
        stranger.SendBytes(std::string{0, static_cast<char>(hello.size())} + hello);
        ASSERT_TRUE(QTest::qWaitFor([&] { return stranger.Closed(); }, kSlowWaitMs));
        ASSERT_TRUE(stranger.Last<Refuse>().has_value());
        EXPECT_EQ(stranger.Last<Refuse>()->reason, RefuseReason::BadName);
        EXPECT_FALSE(stranger.Last<Bye>().has_value()); // not that the message was damaged
        EXPECT_TRUE(host.peer.Hosting());
    }
}

TEST_F(LoopbackMatchTest, AFloodOfValidFramesIsCalledAFloodWhateverTheReadsSize) {
    // More than the framing keeps of valid frames, in one write: before the
    // greeting and during a match.
    std::string burst;
    // Every frame in it is valid by itself, so only the amount can be at fault. The 4096 on top
    // put the burst clearly past the limit however the socket splits it into reads.
    while (burst.size() <= kMaxWaitingBytes + 4096)
        burst += *EncodeFrame(Ping{});
    for (const bool greeted : {false, true}) {
        SCOPED_TRACE(greeted ? "during a match" : "at the door");
        host.notices.clear();
        const uint16_t port = Host();
        Stranger stranger(port);
        ASSERT_TRUE(stranger.Connected());
        if (greeted) {
            stranger.Send(Greeting("246810"));
            // The host has taken the guest and sent its match, so from here on the flood hits a
            // running network match and not a greeting.
            ASSERT_TRUE(QTest::qWaitFor([&] { return stranger.Last<Match>().has_value(); }, kSlowWaitMs));
        }
        stranger.SendBytes(burst);
        ASSERT_TRUE(QTest::qWaitFor([&] { return stranger.Closed(); }, kSlowWaitMs));
        ASSERT_TRUE(stranger.Last<Bye>().has_value());
        EXPECT_EQ(stranger.Last<Bye>()->reason, ByeReason::Flood);
        if (greeted) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return !host.notices.empty(); }, kWaitMs));
            EXPECT_NE(host.notices[0].find("远多于游戏所需"), std::string::npos) << host.notices[0];
            EXPECT_TRUE(host.match.GameActive); // the match stays on the table
        } else {
            EXPECT_TRUE(host.peer.Hosting());
            // The host still waits after turning the flood away, so hosting is stopped before the
            // second round opens it again.
            host.peer.StopHosting();
        }
    }
}

TEST_F(LoopbackMatchTest, AGuestCannotWipeTheHostsShotLogNorHaveTheMatchSentWithoutEnd) {
    const uint16_t port = Host();
    Stranger stranger(port);
    ASSERT_TRUE(stranger.Connected());
    stranger.Send(Greeting("246810", "乙"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return stranger.Last<Match>().has_value(); }, kSlowWaitMs));
    const Match opening = *stranger.Last<Match>();
    // Plays the guest's part by the rules once: it answers shot 0 with the hash of the very match
    // it was sent, so the host agrees and play can start.
    stranger.Send(ShotHash{opening.generation, 0, MatchHash(opening.record, opening.rules)});
    ASSERT_TRUE(QTest::qWaitFor([&] { return host.Agreed(); }, kWaitMs));

    // After every shot the guest claims another table.
    for (int shot = 0; shot <= kMaxCorrections; ++shot) {
        SCOPED_TRACE(shot);
        Session* session = host.session();
        ASSERT_TRUE(session && session->Agreed());
        // Generation and shot number are noted before the stroke, since finishing it moves the
        // session on. The forged hash must name this shot to be compared with the host's.
        const uint32_t generation = session->Generation();
        const uint32_t number = session->Shot();
        const bool hostsTurn = host.match.Shooter == "A";
        if (host.match.CueInHand) {
            if (hostsTurn)
                host.Click(386, 60);
            else
                stranger.Send(Place{generation, 386, 60});
            ASSERT_TRUE(QTest::qWaitFor([&] { return !host.match.CueInHand; }, kWaitMs));
        }
        // The shooter depends on how the last shot ended, so the test plays both parts: the host
        // by its keyboard, the guest by a stroke message for the current generation and shot.
        if (hostsTurn) {
            host.Keys({kKeyUp});
            host.Strike(60);
        } else {
            stranger.Send(Stroke{generation, number, 100, 60, 100, 3, 360});
        }
        const auto thisShot = [&](const ShotHash& h) {
            return h.generation == generation && h.shot == number;
        };
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return stranger.Last<ShotHash>(thisShot).has_value(); }, kSlowWaitMs));
        const uint64_t honest = stranger.Last<ShotHash>(thisShot)->hash;
        // Flipping the lowest bit of the host's own hash gives a value that is sure to differ from
        // it, whatever the shot did.
        stranger.Send(ShotHash{generation, number, honest ^ 1});
        // The loop runs once more than corrections are allowed. Rounds 0 to kMaxCorrections - 1
        // each get a corrected match; the last gets none, so there is nothing to wait for here.
        if (shot == kMaxCorrections)
            break;
        // The host corrects the match: sent once, answered, and play goes on.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return stranger.Last<Match>([&](const Match& m) { return m.generation == generation + 1; })
                    .has_value();
            },
            kSlowWaitMs));
        const Match corrected = *stranger.Last<Match>();
        // A correction opens a new generation that starts again at shot 0. The guest accepts it
        // with an honest hash, so the next round begins from agreement.
        stranger.Send(ShotHash{corrected.generation, 0, MatchHash(corrected.record, corrected.rules)});
        ASSERT_TRUE(QTest::qWaitFor([&] { return host.Agreed(); }, kWaitMs));
    }
    // The last difference ends the network match with a message.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !host.peer.NetworkMatchRunning() && !host.notices.empty(); },
                                kSlowWaitMs));
    EXPECT_NE(host.notices[0].find("校正了" + std::to_string(kMaxCorrections) + "次"), std::string::npos)
        << host.notices[0];
    const std::optional<Bye> bye = stranger.Last<Bye>();
    ASSERT_TRUE(bye.has_value());
    EXPECT_EQ(bye->reason, ByeReason::NoAgreement);
    // Every shot is still in the host's log: the match replays and goes back
    // to the table it started from.
    EXPECT_EQ(std::count_if(shotLog.Moves().begin(), shotLog.Moves().end(),
                            [](const Move& m) { return m.kind == MoveKind::Stroke; }),
              kMaxCorrections + 1);
    // Replay and taking back work on the program-wide match, so the host must be entered, and the
    // record is taken from game and not from host.match.
    host.In([&] {
        EXPECT_TRUE(CanReplay());
        // The work is in the condition: one shot is taken back each time until none is left. A log
        // emptied by a correction would stop short of the opening table.
        while (TakeBackShot()) {
        }
        const ProgressRecord start = TakeProgress(game);
        EXPECT_EQ(start.BallX, opening.record.BallX);
        EXPECT_EQ(start.BallY, opening.record.BallY);
        EXPECT_EQ(start.ScoreA, opening.record.ScoreA);
        EXPECT_EQ(start.ScoreB, opening.record.ScoreB);
        EXPECT_EQ(start.Shooter, "A");
    });
}

TEST_F(LoopbackMatchTest, APushOutAnswerFromThePlayerNotAtTheTableEndsTheMatchAndTheHostsOwnAnswerStands) {
    // The host goes on with a nine-ball match whose break kept it at the
    // table with the push-out offered.
    test::NetworkNineBall nineBall;
    host.NewMatch("甲", "乙");
    // Sets the state by hand instead of playing a break, whose outcome would decide who is asked.
    // Host(true) then offers just this match.
    host.match.Rules.BreakShot = false;
    host.match.Rules.Push = PushOut::Available;
    host.match.Shooter = "A";
    const uint16_t port = Host(true);
    Stranger stranger(port);
    ASSERT_TRUE(stranger.Connected());
    stranger.Send(Greeting("246810", "乙"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return stranger.Last<Match>().has_value(); }, kSlowWaitMs));
    const Match opening = *stranger.Last<Match>();
    ASSERT_EQ(opening.rules.rules.Push, PushOut::Available);
    // While the host's player thinks, the guest answers in their place.
    host.whileAsked = [&](PushOut) {
        // The opening match is shot 0, so the answer names shot 1, the one now due. Its number is
        // right and only its sender is wrong. Waiting for the end here puts the refusal before the
        // host's own answer.
        stranger.Send(PushOutChoice{opening.generation, 1, PushOutAnswer::Decline});
        EXPECT_TRUE(QTest::qWaitFor([&] { return !host.peer.NetworkMatchRunning(); }, kWaitMs));
    };
    screen.answers = {MessageAnswer::Yes};
    // The host asks its player only once both sides agree on the opening, so this hash is what
    // brings up the question. The hook and the queued answer must be in place by then.
    stranger.Send(ShotHash{opening.generation, 0, MatchHash(opening.record, opening.rules)});
    ASSERT_TRUE(QTest::qWaitFor([&] { return host.questionsAsked == 1 && !host.notices.empty(); }, kWaitMs));
    EXPECT_NE(host.notices[0].find("对方不该在这时选择推杆"), std::string::npos) << host.notices[0];
    ASSERT_TRUE(QTest::qWaitFor([&] { return stranger.Last<Bye>().has_value(); }, kWaitMs));
    EXPECT_EQ(stranger.Last<Bye>()->reason, ByeReason::Fault);
    // The forged answer changed nothing; the host's player's yes goes on at this keyboard.
    EXPECT_EQ(host.match.Rules.Push, PushOut::Declared);
    EXPECT_EQ(host.match.Shooter, "A");
}

TEST_F(LoopbackMatchTest, TheGuestTakesTheHostsMatchOnlyWhenItMayComeAndTellsItsPlayerWhy) {
    // A host of the test's own making answers the guest's greeting.
    host.NewMatch("甲", "乙");
    const ProgressRecord record = host.Record();
    const std::string text = *WriteProgressText(record);
    // The record is read back from the written text, so both halves of the Match message say the
    // same thing.
    const ProgressRecord sent = *ReadProgressText(text).record;
    const auto match = [&](uint32_t generation) { return Match{generation, {}, text, sent}; };
    const Welcome welcome{kProtocolVersion, GameFingerprint(), "甲"};
    struct Case {
        const char* what;
        std::vector<Message> said;
        bool taken;         // the guest plays on
        const char* notice; // what its player is told
    };
    // The generation number tells the two repeats apart: 1 followed by 1 is an error that ends the
    // connection, while 1 followed by 2 is a new match that replaces the first.
    const Case cases[] = {
        {"a match before the welcome", {match(1)}, false, "收到了有误的网络消息"},
        {"the same match again", {welcome, match(1), match(1)}, false, "收到了有误的网络消息"},
        {"the host's new match between shots", {welcome, match(1), match(2)}, true, "主机一方换了一场比赛"},
        {"a refused name", {Refuse{RefuseReason::BadName}}, false, "主机不接受这个名字：名字要一到六个字"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        guest.notices.clear();
        QTcpServer server;
        ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
        Join(server.serverPort());
        ASSERT_TRUE(QTest::qWaitFor([&] { return server.hasPendingConnections(); }, kWaitMs));
        // The server owns this socket, so it goes when the server does at the end of each case.
        QTcpSocket* line = server.nextPendingConnection();
        // The messages go out in one go without waiting for replies, so their order alone decides
        // what the guest makes of them.
        for (const Message& m : c.said) {
            const std::string frame = *EncodeFrame(m);
            line->write(frame.data(), static_cast<qint64>(frame.size()));
        }
        line->flush();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !guest.notices.empty(); }, kWaitMs));
        EXPECT_NE(guest.notices[0].find(c.notice), std::string::npos) << guest.notices[0];
        // A notice comes in all four cases, so it does not tell whether the guest stayed; that is
        // checked separately.
        EXPECT_EQ(guest.peer.NetworkMatchRunning(), c.taken);
        if (c.taken) {
            EXPECT_EQ(guest.session()->Generation(), 2u);
            EXPECT_EQ(TakeProgress(guest.match).Shooter, "A");
        }
        // Leaving is told too; that notice comes before the next case.
        const size_t told = guest.notices.size();
        guest.peer.Leave(ByeReason::Disconnect);
        // Only a guest still in a match gets a notice on leaving. If it were not awaited, it could
        // arrive after the next case has cleared the list and be taken for that case's own.
        if (c.taken) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return guest.notices.size() > told; }, kWaitMs));
        }
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return !guest.peer.NetworkMatchRunning() && !guest.peer.Joining(); }, kWaitMs));
    }
}

} // namespace
} // namespace pool::net
