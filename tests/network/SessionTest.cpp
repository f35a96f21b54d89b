// The session of each side, host and guest, wired to each other in memory:
// every frame they send goes through the framing to the other side. Their
// tables are small stand-ins that keep a progress record and note what the
// session asked of them.
#include <deque>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

#include "network/Fingerprint.h"
#include "network/Session.h"
#include "platform/Screen.h"

namespace pool::net {
namespace {

constexpr uint64_t kPhysics = 0xFEEDULL;
constexpr const char* kCode = "246810";

ProgressRecord OpeningRecord() {
    ProgressRecord r;
    r.PlayerAName = "旧甲";
    r.PlayerBName = "旧乙";
    for (int i = 0; i < kBallCount; ++i) {
        r.BallX[i] = 100 + 20 * i;
        r.BallY[i] = 200;
    }
    r.RoundNo = 1;
    r.Shooter = "A";
    return r;
}

// A screen that draws nothing and gives fixed random values.
class QuietScreen final : public Screen {
  public:
    MessageAnswer MessageBox(const std::string&, const std::string&, MessageIcon, MessageButtons) override {
        return MessageAnswer::Ok;
    }
    void PassEvents() override {}
    void WaitForNextStep() override {}
    void Repaint(RepaintArea) override {}
    void SetTableCursor(bool) override {}
    double Random() override { return next = next >= 0.9 ? 0.05 : next + 0.13; }
    void SeedRandomFromClock() override {}
    double next = 0;
};

// The match as the session sees it. A stroke moves the cue ball by its
// strength and passes the turn; a full-strength stroke ends the round and
// racks with the deck's frames; a stroke of strength 2 pots the cue ball; a
// stroke of strength 4 offers the next player the push-out, and the stroke
// after a push-out is declared leaves the next player to choose.
class FakeTable final : public MatchTable {
  public:
    bool MatchToGoOn() override { return active; }
    bool ShotRunning() override { return false; }
    bool ShooterIsA() override { return record.Shooter == "A"; }
    bool MayPlaceCueBall(float x, float) override { return record.CueInHand && x > 38; }
    ProgressRecord Record() override { return record; }
    MatchRulesRecord Rules() override { return rules; }
    void CommitRules(const MatchRulesRecord& r) override { rules = r; }
    void Restore(const ProgressRecord& r) override {
        record = r;
        active = true;
        ++restores;
    }
    void Correct(const ProgressRecord& r) override {
        record = r;
        ++corrections;
    }
    void Commit(const ProgressRecord& r) override { record = r; }
    void NewMatch(const std::string& a, const std::string& b) override {
        record = OpeningRecord();
        record.PlayerAName = a;
        record.PlayerBName = b;
        active = true;
        ++newMatches;
    }
    Aim LocalAim() override { return aim; }
    Stroke LocalStroke() override { return stroke; }
    void ShowAim(const Aim& a) override { shownAims.push_back(a); }
    void PlaceCueBall(float x, float y) override {
        record.BallX[0] = static_cast<double>(x) - 13;
        record.BallY[0] = static_cast<double>(y) - 13;
        record.CueInHand = false;
        placements.push_back({x, y});
    }
    void PlayStroke(const Stroke& s) override {
        played.push_back(s);
        Apply(s);
        if (afterStroke)
            afterStroke();
    }
    void ShowNetworkStatus(const std::string& text) override { status = text; }
    RackDeck& Deck() override { return deck; }
    RackFrames DrawRackFrames() override { return RackDeck::Draw(screen); }
    PushOut PushOutState() override { return rules.rules.Push; }
    bool AskPushOut(PushOut question) override {
        asked.push_back(question);
        if (whileAsked)
            whileAsked();
        return pushOutYes;
    }
    void AnswerPushOut(PushOutAnswer answer) override {
        answers.push_back(answer);
        rules.rules.Push = answer == PushOutAnswer::Declare ? PushOut::Declared : PushOut::None;
        if (answer == PushOutAnswer::HandBack)
            record.Shooter = record.Shooter == "A" ? "B" : "A";
    }

    // The rules of the stand-in, the same on both sides.
    void Apply(const Stroke& s) {
        record.BallX[0] += s.power + s.angle / 1000;
        record.CueInHand = s.power == 2;
        if (s.power == 194) {
            DealingScreen dealing(screen, deck);
            for (int i = 0; i < kBallCount; ++i)
                record.BallSpriteX[i] = static_cast<int16_t>(static_cast<int>(dealing.Random() * 7) * 26);
            ++record.RoundNo;
        }
        record.Shooter = record.Shooter == "A" ? "B" : "A";
        rules.rules.Push = s.power == 4                            ? PushOut::Available
                           : rules.rules.Push == PushOut::Declared ? PushOut::Choosing
                                                                   : PushOut::None;
        if (diverge) {
            record.BallY[5] += 1e-9; // this side's table drifts
            diverge = false;
        }
        if (divergeRules) {
            ++rules.rules.FoulsA; // this side's rules judge otherwise
            divergeRules = false;
        }
    }

    ProgressRecord record = OpeningRecord();
    MatchRulesRecord rules;
    bool active = false;
    bool diverge = false;
    bool divergeRules = false;
    Aim aim{0, 1.0, 3.0, 360, 0, true, true};
    Stroke stroke{0, 0, 12.5, 40, 12.5, 0.2, 360};
    std::vector<Aim> shownAims;
    std::vector<Stroke> played;
    std::vector<std::pair<float, float>> placements;
    std::string status;
    int restores = 0;
    int corrections = 0;
    int newMatches = 0;
    RackDeck deck;
    QuietScreen screen;
    std::function<void()> afterStroke;
    std::vector<PushOut> asked;         // the push-out questions this side's player was asked
    std::vector<PushOutAnswer> answers; // the push-out answers this table took
    bool pushOutYes = true;
    std::function<void()> whileAsked; // runs while the question's box is open
};

struct Side : SessionListener {
    void Send(const std::string& frame) override {
        sent.push_back(frame);
        if (wire)
            wire(frame);
    }
    void Post(std::function<void()> task) override { tasks.push_back(std::move(task)); }
    void Started() override { ++starts; }
    void Ended(const Ending& e) override { endings.push_back(e); }
    void Note(const std::string& text) override { notes.push_back(text); }

    FakeTable table;
    std::unique_ptr<Session> session;
    std::function<void(const std::string&)> wire;
    std::deque<std::function<void()>> tasks;
    std::vector<std::string> sent;
    std::vector<Ending> endings;
    std::vector<std::string> notes;
    FrameReader inbox;
    int starts = 0;

    std::string MatchRefusalBeforeOpen() const { return session ? session->MatchReplacementRefusal() : ""; }
    int SentOf(MessageType type) const {
        int n = 0;
        for (const std::string& f : sent)
            n += static_cast<uint8_t>(f[kFrameHeaderBytes]) == static_cast<uint8_t>(type);
        return n;
    }
};

class SessionTest : public ::testing::Test {
  public:
    void SetUp() override {
        host.wire = [this](const std::string& f) { Deliver(guest, f); };
        guest.wire = [this](const std::string& f) { Deliver(host, f); };
    }

    void Deliver(Side& to, const std::string& frame) {
        if (!connected)
            return;
        ASSERT_TRUE(to.inbox.Append(frame));
    }

    // Both sides afresh, before a case of a table of cases.
    void Reset() {
        host.session.reset();
        guest.session.reset();
        host = Side();
        guest = Side();
        SetUp();
        gate = HostGate(kCode);
        connected = true;
    }

    void Open(SessionSetup hostSetup = {}, SessionSetup guestSetup = {}) {
        hostSetup.role = Role::Host;
        hostSetup.name = hostSetup.name.empty() ? "甲" : hostSetup.name;
        hostSetup.gate = &gate;
        hostSetup.physics = hostSetup.physics ? hostSetup.physics : kPhysics;
        guestSetup.role = Role::Guest;
        guestSetup.name = guestSetup.name.empty() ? "乙" : guestSetup.name;
        guestSetup.code = guestSetup.code.empty() ? kCode : guestSetup.code;
        guestSetup.physics = guestSetup.physics ? guestSetup.physics : kPhysics;
        host.session = std::make_unique<Session>(hostSetup, host.table, host);
        guest.session = std::make_unique<Session>(guestSetup, guest.table, guest);
        host.table.afterStroke = [this] { host.session->ShotEnded(); };
        guest.table.afterStroke = [this] { guest.session->ShotEnded(); };
        host.session->Start(now);
        guest.session->Start(now);
        Run();
    }

    // Hands every waiting frame to its session and runs the posted tasks,
    // until nothing moves.
    void Run() {
        for (int round = 0; round < 100; ++round) {
            bool moved = false;
            for (Side* side : {&host, &guest}) {
                while (side->session) {
                    const std::optional<uint8_t> type = side->inbox.PeekType();
                    if (!type || side->session->Holds(*type))
                        break;
                    side->session->Receive(*side->inbox.Next(), now);
                    moved = true;
                }
                while (!side->tasks.empty()) {
                    auto task = std::move(side->tasks.front());
                    side->tasks.pop_front();
                    task();
                    moved = true;
                }
            }
            if (!moved)
                return;
        }
        FAIL() << "the sessions never came to rest";
    }

    // The player at the table strikes on their own machine.
    void LocalStroke(Side& side, double power) {
        side.table.stroke.power = power;
        side.session->LocalStrokeStarting();
        side.table.Apply(side.table.LocalStroke());
        side.session->ShotEnded();
        Run();
    }

    Side& AtTable() { return host.table.ShooterIsA() ? host : guest; }
    Side& Watching() { return host.table.ShooterIsA() ? guest : host; }

    // A message of the test's own making, as if the other side had sent it.
    void Inject(Side& to, const Message& m) {
        to.session->Receive(EncodeFrame(m)->substr(kFrameHeaderBytes), now);
        Run();
    }

    HostGate gate{kCode};
    Side host, guest;
    bool connected = true;
    int64_t now = 1000;
};

TEST_F(SessionTest, AScriptedRoundPlaysEveryStrokeOnBothTablesAndTheHashesAgree) {
    Open();
    ASSERT_EQ(host.starts, 1);
    ASSERT_EQ(guest.starts, 1);
    // The host is player one and breaks, under the names both sides gave.
    EXPECT_EQ(host.table.newMatches, 1);
    EXPECT_EQ(guest.table.record.PlayerAName, "甲");
    EXPECT_EQ(guest.table.record.PlayerBName, "乙");
    EXPECT_EQ(guest.table.record, host.table.record);
    EXPECT_EQ(host.table.status, "网络：连线中");
    EXPECT_TRUE(host.session->LocalPlayerAtTable());
    EXPECT_FALSE(guest.session->LocalPlayerAtTable());

    const double strengths[] = {40, 194, 2, 100, 0, 194, 62};
    for (double power : strengths) {
        SCOPED_TRACE(power);
        Side& shooter = AtTable();
        Side& watcher = Watching();
        const size_t playedBefore = watcher.table.played.size();
        shooter.table.stroke.angle = 0x1.999999999999ap-1 + power;
        LocalStroke(shooter, power);
        ASSERT_EQ(watcher.table.played.size(), playedBefore + 1);
        Stroke expected = shooter.table.stroke;
        expected.generation = 1;
        expected.shot = watcher.table.played.back().shot;
        EXPECT_EQ(watcher.table.played.back(), expected); // to the last bit
        EXPECT_EQ(host.table.record, guest.table.record);
        EXPECT_EQ(MatchHash(host.table.record), MatchHash(guest.table.record));
        if (host.table.record.CueInHand) {
            // Ball in hand: the player at the table places it, the other table follows.
            Side& placer = AtTable();
            placer.table.PlaceCueBall(200.5f, 180.25f);
            placer.session->LocalCueBallPlaced(200.5f, 180.25f);
            Run();
            EXPECT_EQ(host.table.record, guest.table.record);
        }
    }
    // The racks took the host's frames on both tables, and the host sent
    // the next ones after each.
    EXPECT_EQ(host.table.record.RoundNo, 3);
    EXPECT_EQ(host.SentOf(MessageType::Rack), 2);
    EXPECT_EQ(host.session->Resyncs(), 0);
    EXPECT_TRUE(host.endings.empty());
    EXPECT_TRUE(guest.endings.empty());
}

TEST_F(SessionTest, PushOutQuestionsAreAnsweredAtTheTableAndTheAnswerIsPlayedOnBothLikeAStroke) {
    Open();
    // While a box is open, messages go on arriving (Run): nobody may play,
    // and the other side's status says who is choosing.
    const auto whileAsked = [this](Side& asked, const char* otherStatus) {
        return [this, &asked, otherStatus] {
            Run();
            Side& other = &asked == &host ? guest : host;
            EXPECT_FALSE(asked.session->LocalPlayerAtTable());
            EXPECT_FALSE(other.session->LocalPlayerAtTable());
            EXPECT_EQ(other.table.status, otherStatus);
        };
    };
    // A break that offers the guest the push-out: only the guest's player is
    // asked, once both tables agree on the break.
    guest.table.whileAsked = whileAsked(guest, "网络：对方在考虑是否推杆");
    LocalStroke(host, 4);
    ASSERT_EQ(guest.table.asked, std::vector<PushOut>{PushOut::Available});
    EXPECT_TRUE(host.table.asked.empty());
    // The yes went to both tables, and both hashes after it agreed.
    EXPECT_EQ(host.table.answers, std::vector<PushOutAnswer>{PushOutAnswer::Declare});
    EXPECT_EQ(guest.table.answers, host.table.answers);
    EXPECT_EQ(host.table.rules.rules.Push, PushOut::Declared);
    EXPECT_EQ(guest.table.rules, host.table.rules);
    EXPECT_EQ(guest.SentOf(MessageType::PushOutChoice), 1);
    EXPECT_EQ(host.SentOf(MessageType::PushOutChoice), 0);
    // The answer took the shot number the next stroke would have had.
    EXPECT_EQ(host.session->Shot(), 3u);
    EXPECT_EQ(guest.session->Shot(), 3u);
    EXPECT_TRUE(guest.session->LocalPlayerAtTable());
    EXPECT_EQ(host.table.status, "网络：连线中");

    // The guest's push-out: the host chooses, here to hand the table back.
    host.table.pushOutYes = false;
    host.table.whileAsked = whileAsked(host, "网络：对方在选择由谁击球");
    LocalStroke(guest, 40);
    EXPECT_EQ(host.table.asked, std::vector<PushOut>{PushOut::Choosing});
    EXPECT_EQ(guest.table.asked.size(), 1u);
    EXPECT_EQ(guest.table.answers.back(), PushOutAnswer::HandBack);
    EXPECT_EQ(guest.table.record, host.table.record);
    EXPECT_EQ(guest.table.rules, host.table.rules);
    EXPECT_EQ(MatchHash(host.table.record, host.table.rules),
              MatchHash(guest.table.record, guest.table.rules));
    EXPECT_EQ(host.table.record.Shooter, "B"); // the guest pushed out and plays again
    EXPECT_TRUE(guest.session->LocalPlayerAtTable());
    EXPECT_FALSE(host.session->LocalPlayerAtTable());
    EXPECT_EQ(guest.table.status, "网络：连线中");
    EXPECT_EQ(host.session->Shot(), 5u);
    EXPECT_EQ(guest.session->Shot(), 5u);
    EXPECT_EQ(host.session->Resyncs(), 0);
    EXPECT_TRUE(host.endings.empty());
    EXPECT_TRUE(guest.endings.empty());
}

TEST_F(SessionTest, TheAimTurnsOnTheOtherTableAtMostTwentyTimesASecond) {
    Open();
    // A second of arrow keys every 5 ms.
    for (int ms = 0; ms < 1000; ms += 5) {
        now += 5;
        host.table.aim.aimAngle = 1.0 - ms * 0.001;
        host.session->LocalAimChanged(now, true);
        host.session->Tick(now);
        guest.session->Tick(now);
        Run();
    }
    now += 100;
    host.session->Tick(now);
    Run();
    EXPECT_LE(host.SentOf(MessageType::Aim), 21);
    EXPECT_GE(host.SentOf(MessageType::Aim), 19);
    // The last turn arrives, and only the player at the table sends any.
    ASSERT_FALSE(guest.table.shownAims.empty());
    EXPECT_EQ(guest.table.shownAims.back().aimAngle, 1.0 - 995 * 0.001);
    EXPECT_TRUE(guest.table.shownAims.back().turned);
    guest.session->LocalAimChanged(now + 1000, true);
    EXPECT_EQ(guest.SentOf(MessageType::Aim), 0);
}

TEST_F(SessionTest, AFloodOfAimsClosesTheConnection) {
    Open();
    for (size_t i = 0; i < kMaxAimsPerSecond; ++i) {
        now += 10;
        Inject(guest, Aim{1, 5, 3, 360, 0, true, true});
    }
    EXPECT_TRUE(guest.endings.empty());
    now += 10;
    Inject(guest, Aim{1, 5, 3, 360, 0, true, true});
    ASSERT_EQ(guest.endings.size(), 1u);
    EXPECT_EQ(guest.endings[0].reason, EndReason::Fault);
    EXPECT_EQ(guest.table.shownAims.size(), kMaxAimsPerSecond);
}

TEST_F(SessionTest, ADifferenceAfterAShotIsHealedByTheHostsMatch) {
    Open();
    LocalStroke(host, 40);
    guest.table.diverge = true; // the guest's next shot drifts
    LocalStroke(guest, 60);
    EXPECT_EQ(host.session->Resyncs(), 1);
    EXPECT_EQ(guest.session->Resyncs(), 1);
    EXPECT_EQ(host.table.status, "网络：校正1次");
    EXPECT_EQ(guest.table.status, "网络：校正1次");
    EXPECT_EQ(guest.table.record, host.table.record);
    EXPECT_EQ(host.session->Generation(), 2u);
    // Both tables came back from the same text as a correction, which keeps
    // the shots before it; play goes on.
    EXPECT_EQ(host.table.corrections, 1);
    EXPECT_EQ(guest.table.corrections, 1);
    EXPECT_EQ(host.table.restores, 0);
    EXPECT_EQ(guest.table.restores, 1); // the match it joined
    EXPECT_TRUE(guest.notes.empty());
    LocalStroke(AtTable(), 50);
    EXPECT_EQ(guest.table.record, host.table.record);
    EXPECT_TRUE(host.endings.empty());
    EXPECT_TRUE(guest.endings.empty());
}

TEST_F(SessionTest, DifferencesAfterEveryShotEndTheMatchAfterTheLastCorrection) {
    Open();
    for (int shot = 1; shot <= kMaxCorrections + 1; ++shot) {
        SCOPED_TRACE(shot);
        ASSERT_TRUE(host.endings.empty());
        guest.table.diverge = true; // the guest's table drifts after every shot
        LocalStroke(AtTable(), 40);
    }
    EXPECT_EQ(host.table.corrections, kMaxCorrections);
    for (Side* side : {&host, &guest}) {
        ASSERT_EQ(side->endings.size(), 1u);
        EXPECT_EQ(side->endings[0].reason, EndReason::NoAgreement);
        EXPECT_NE(side->endings[0].notice.find("校正了" + std::to_string(kMaxCorrections) + "次"),
                  std::string::npos)
            << side->endings[0].notice;
        EXPECT_TRUE(side->endings[0].wasPlaying);
    }
    // The host sent its match once per correction, never more.
    EXPECT_EQ(host.SentOf(MessageType::Match), 1 + kMaxCorrections);
}

TEST_F(SessionTest, TheGuestTakesAMatchWhenJoiningAfterItsOwnDifferenceOrAsTheHostsNewMatch) {
    // Between shots the host's player may start or load another match: the
    // guest takes it as a new match (a fresh log) and its player is told.
    Open();
    LocalStroke(host, 40);
    host.table.NewMatch("甲", "乙");
    host.session->LocalMatchReplaced();
    Run();
    EXPECT_EQ(guest.table.restores, 2);
    EXPECT_EQ(guest.table.corrections, 0);
    ASSERT_EQ(guest.notes.size(), 1u);
    EXPECT_NE(guest.notes[0].find("主机一方换了一场比赛"), std::string::npos);
    EXPECT_EQ(guest.table.record, host.table.record);
    // While the guest's stroke is being played the match waits (see below);
    // during the greeting it is out of turn.
    Reset();
    guest.session = std::make_unique<Session>(
        SessionSetup{Role::Guest, "乙", kCode, false, nullptr, "", kPhysics}, guest.table, guest);
    guest.session->Start(now);
    Inject(guest, Match{1, {}, *WriteProgressText(host.table.record), host.table.record});
    ASSERT_EQ(guest.endings.size(), 1u);
    EXPECT_EQ(guest.endings[0].reason, EndReason::Fault);
    EXPECT_EQ(guest.table.restores, 0);
}

TEST_F(SessionTest, AFloodOfValidMessagesEndsTheSessionWithItsOwnReason) {
    Open();
    now += 1000; // a second of its own, after the greeting's messages
    for (int i = 0; i < kMaxMessagesPerSecond && guest.endings.empty(); ++i)
        Inject(guest, Ping{});
    EXPECT_TRUE(guest.endings.empty());
    Inject(guest, Ping{});
    ASSERT_EQ(guest.endings.size(), 1u);
    EXPECT_EQ(guest.endings[0].reason, EndReason::Flood);
    EXPECT_NE(guest.endings[0].notice.find("远多于游戏所需"), std::string::npos) << guest.endings[0].notice;
    ASSERT_EQ(host.endings.size(), 1u);
    EXPECT_NE(host.endings[0].notice.find("太多太快"), std::string::npos) << host.endings[0].notice;
    // The same messages spread over seconds are no flood.
    Reset();
    Open();
    for (int i = 0; i < 3 * kMaxMessagesPerSecond; ++i) {
        now += 1000 / kMaxMessagesPerSecond * 2;
        Inject(guest, Ping{});
    }
    EXPECT_TRUE(guest.endings.empty());
}

TEST_F(SessionTest, NobodyActsBeforeBothHashesOfTheLastShotAreIn) {
    Open();
    host.table.stroke.power = 40;
    host.session->LocalStrokeStarting();
    Run();             // the stroke arrives and plays on the guest's table
    connected = false; // the host's hash stays away
    host.table.Apply(host.table.LocalStroke());
    host.session->ShotEnded();
    Run();
    ASSERT_EQ(guest.table.played.size(), 1u);
    EXPECT_FALSE(guest.table.ShooterIsA()); // the guest's turn, and yet
    EXPECT_FALSE(guest.session->LocalPlayerAtTable());
    EXPECT_FALSE(host.session->LocalPlayerAtTable());
    guest.session->LocalAimChanged(now + 100, true);
    EXPECT_EQ(guest.SentOf(MessageType::Aim), 0);
}

TEST_F(SessionTest, MessagesOutOfTurnCloseTheConnectionAndChangeNothing) {
    struct Case {
        const char* what;
        bool toHost;
        std::function<Message(SessionTest&)> message;
        std::function<void(SessionTest&)> before = nullptr;
    };
    // The host, at the table, has the push-out question before it on both tables.
    const auto offerPushOut = [](SessionTest& t) {
        t.host.table.rules.rules.Push = t.guest.table.rules.rules.Push = PushOut::Available;
    };
    const std::vector<Case> cases = {
        {"a stroke from the side not at the table", true,
         [](SessionTest&) { return Stroke{1, 1, 10, 40, 10, 3, 360}; }},
        {"a stroke of a shot already played", false,
         [](SessionTest&) { return Stroke{1, 0, 10, 40, 10, 3, 360}; }},
        {"a stroke of a shot to come", false, [](SessionTest&) { return Stroke{1, 2, 10, 40, 10, 3, 360}; }},
        {"a stroke of another match", false, [](SessionTest&) { return Stroke{2, 1, 10, 40, 10, 3, 360}; }},
        {"an aim from the side not at the table", true,
         [](SessionTest&) { return Aim{1, 5, 3, 360, 0, true, true}; }},
        {"a placement with the cue ball on the table", false,
         [](SessionTest&) {
             return Place{1, 200, 200};
         }},
        {"a placement the rules refuse", false,
         [](SessionTest&) {
             return Place{1, 10, 200};
         },
         [](SessionTest& t) { t.guest.table.record.CueInHand = true; }},
        {"a hash with no shot played", false,
         [](SessionTest&) {
             return ShotHash{1, 1, 5};
         }},
        {"a match sent to the host", true,
         [](SessionTest& t) {
             return Match{9, {}, *WriteProgressText(t.host.table.record), t.host.table.record};
         }},
        {"an older match sent to the guest", false,
         [](SessionTest& t) {
             return Match{1, {}, *WriteProgressText(t.host.table.record), t.host.table.record};
         }},
        {"a greeting after the greeting", true,
         [](SessionTest&) {
             return Hello{kProtocolVersion, kPhysics, kCode, "丙"};
         }},
        {"a welcome after the welcome", false,
         [](SessionTest&) {
             return Welcome{kProtocolVersion, kPhysics, "甲"};
         }},
        {"a refusal after the welcome", false, [](SessionTest&) { return Refuse{RefuseReason::WrongCode}; }},
        {"rack frames sent to the host", true,
         [](SessionTest&) {
             return Rack{1, {}};
         }},
        {"rack frames with no shot", false,
         [](SessionTest&) {
             return Rack{1, {}};
         }},
        {"a push-out answer from the side not at the table", true,
         [](SessionTest&) {
             return PushOutChoice{1, 1, PushOutAnswer::Declare};
         },
         offerPushOut},
        {"a push-out answer with no question standing", false,
         [](SessionTest&) {
             return PushOutChoice{1, 1, PushOutAnswer::Declare};
         }},
        {"a push-out answer of a shot to come", false,
         [](SessionTest&) {
             return PushOutChoice{1, 2, PushOutAnswer::Declare};
         },
         offerPushOut},
        {"a push-out answer of a shot already played", false,
         [](SessionTest&) {
             return PushOutChoice{1, 0, PushOutAnswer::Declare};
         },
         offerPushOut},
        {"a push-out answer of another match", false,
         [](SessionTest&) {
             return PushOutChoice{2, 1, PushOutAnswer::Declare};
         },
         offerPushOut},
        {"an answer to the other push-out question", false,
         [](SessionTest&) {
             return PushOutChoice{1, 1, PushOutAnswer::HandBack};
         },
         offerPushOut},
        {"a stroke before the push-out question is answered", false,
         [](SessionTest&) { return Stroke{1, 1, 10, 40, 10, 3, 360}; }, offerPushOut},
        {"a placement before the push-out question is answered", false,
         [](SessionTest&) {
             return Place{1, 200, 200};
         },
         [offerPushOut](SessionTest& t) {
             offerPushOut(t);
             t.guest.table.record.CueInHand = true;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Reset();
        Open();
        if (c.before)
            c.before(*this);
        Side& to = c.toHost ? host : guest;
        Side& from = c.toHost ? guest : host;
        const ProgressRecord before = to.table.record;
        Inject(to, c.message(*this));
        ASSERT_EQ(to.endings.size(), 1u);
        EXPECT_EQ(to.endings[0].reason, EndReason::Fault);
        EXPECT_NE(to.endings[0].notice.find("收到了有误的网络消息"), std::string::npos)
            << to.endings[0].notice;
        EXPECT_TRUE(to.endings[0].wasPlaying);
        EXPECT_EQ(to.table.record, before);
        EXPECT_TRUE(to.table.played.empty());
        EXPECT_TRUE(to.table.shownAims.empty());
        EXPECT_TRUE(to.table.placements.empty());
        EXPECT_TRUE(to.table.answers.empty());
        EXPECT_EQ(to.table.status, ""); // the status bar has its field back
        // The other side hears why and plays on alone.
        ASSERT_EQ(from.endings.size(), 1u);
        EXPECT_EQ(from.endings[0].reason, EndReason::PeerFault);
        EXPECT_TRUE(from.session->LocalPlayerAtTable());
        EXPECT_FALSE(from.session->Running());
    }
}

TEST_F(SessionTest, TheGuestsMessagesOfAnOlderMatchAreDroppedQuietly) {
    Open();
    LocalStroke(host, 40); // the guest is at the table
    // The host starts a new match while the guest's aim and stroke are on their way.
    connected = false;
    const size_t sentBefore = guest.sent.size();
    guest.table.aim.aimAngle = 33;
    guest.session->LocalAimChanged(now += 100, true);
    guest.table.stroke.power = 60;
    guest.session->LocalStrokeStarting();
    guest.table.Apply(guest.table.LocalStroke());
    const std::vector<std::string> inFlight(guest.sent.begin() + static_cast<long>(sentBefore),
                                            guest.sent.end());
    ASSERT_EQ(inFlight.size(), 2u);
    connected = true;
    host.table.NewMatch("甲", "乙");
    host.session->LocalMatchReplaced();
    for (const std::string& frame : inFlight)
        host.inbox.Append(frame);
    guest.session->ShotEnded();
    Run();
    EXPECT_TRUE(host.endings.empty());
    EXPECT_TRUE(guest.endings.empty());
    EXPECT_TRUE(host.table.played.empty());
    EXPECT_EQ(guest.table.record, host.table.record);
    EXPECT_EQ(guest.session->Generation(), 2u);
    EXPECT_TRUE(host.session->LocalPlayerAtTable()); // the new match's break
}

TEST_F(SessionTest, AMatchWaitsWhileTheShotItWouldReplaceIsStillOn) {
    Open();
    LocalStroke(host, 40);
    // The guest strikes; the host's new match crosses the stroke.
    guest.table.stroke.power = 60;
    guest.session->LocalStrokeStarting();
    EXPECT_TRUE(guest.session->Holds(static_cast<uint8_t>(MessageType::Match)));
    host.table.NewMatch("甲", "乙");
    host.session->LocalMatchReplaced();
    Run();
    EXPECT_EQ(guest.table.restores, 1); // only the opening match so far
    guest.table.Apply(guest.table.LocalStroke());
    guest.session->ShotEnded();
    EXPECT_FALSE(guest.session->Holds(static_cast<uint8_t>(MessageType::Match)));
    Run();
    EXPECT_EQ(guest.table.restores, 2);
    EXPECT_EQ(guest.table.record, host.table.record);
    EXPECT_TRUE(host.endings.empty());
}

TEST_F(SessionTest, TheGuestMayNotReplaceTheMatchNorTheHostDuringAShot) {
    EXPECT_TRUE(host.MatchRefusalBeforeOpen().empty());
    Open();
    EXPECT_FALSE(guest.session->MatchReplacementRefusal().empty());
    EXPECT_TRUE(host.session->MatchReplacementRefusal().empty());
    host.session->LocalStrokeStarting();
    EXPECT_FALSE(host.session->MatchReplacementRefusal().empty());
}

TEST_F(SessionTest, WrongCodesAndOtherBuildsAreRefusedWithAMessageOnBothSides) {
    struct Case {
        const char* what;
        SessionSetup guestSetup;
        EndReason hostReason;
        const char* hostNotice;
        const char* guestNotice;
    };
    SessionSetup wrongCode;
    wrongCode.code = "111111";
    SessionSetup otherPhysics;
    otherPhysics.physics = kPhysics + 1;
    const Case cases[] = {
        {"wrong code", wrongCode, EndReason::RefusedGuest, "加入码不对", "加入码不对"},
        {"other physics", otherPhysics, EndReason::RefusedGuest, "版本不同", "不一致"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Reset();
        Open({}, c.guestSetup);
        ASSERT_EQ(host.endings.size(), 1u);
        EXPECT_EQ(host.endings[0].reason, c.hostReason);
        EXPECT_NE(host.endings[0].notice.find(c.hostNotice), std::string::npos) << host.endings[0].notice;
        ASSERT_EQ(guest.endings.size(), 1u);
        EXPECT_EQ(guest.endings[0].reason, EndReason::Refused);
        EXPECT_NE(guest.endings[0].notice.find(c.guestNotice), std::string::npos) << guest.endings[0].notice;
        EXPECT_FALSE(guest.endings[0].wasPlaying);
        EXPECT_EQ(host.table.newMatches, 0);
        EXPECT_EQ(guest.table.restores, 0);
    }
    // Wrong codes never stop the hosting: each try is refused and counted.
    SessionSetup wrong;
    wrong.code = "999999";
    Reset();
    for (int attempt = 1; attempt <= kWrongCodesPerAddress + 1; ++attempt) {
        SCOPED_TRACE(attempt);
        host.session.reset();
        guest.session.reset();
        host.endings.clear();
        guest.endings.clear();
        guest.inbox = FrameReader();
        host.inbox = FrameReader();
        now += kTryIntervalMs;
        Open({}, wrong);
        ASSERT_EQ(host.endings.size(), 1u);
        EXPECT_EQ(host.endings[0].reason, EndReason::RefusedGuest);
        EXPECT_NE(host.endings[0].notice.find("已拒绝" + std::to_string(attempt) + "次"), std::string::npos)
            << host.endings[0].notice;
        ASSERT_EQ(guest.endings.size(), 1u);
        EXPECT_NE(guest.endings[0].notice.find(attempt < kWrongCodesPerAddress ? "加入码不对" : "太多次"),
                  std::string::npos)
            << guest.endings[0].notice;
    }
}

TEST_F(SessionTest, AHostGreetsInTimeAndOneTryASecond) {
    // A connection that only says it is there holds nothing once the time is up.
    const auto knock = [&](Side& side, const std::string& address) {
        SessionSetup setup{Role::Host, "甲", "", false, &gate, address, kPhysics};
        side.session = std::make_unique<Session>(setup, side.table, side);
        side.session->Start(now);
    };
    knock(host, "10.0.0.5");
    for (int64_t t = 0; t < kGreetingLimitMs; t += 1000) {
        host.session->Tick(now + t);
        host.session->Receive(EncodeFrame(Ping{})->substr(kFrameHeaderBytes), now + t);
    }
    EXPECT_TRUE(host.endings.empty());
    host.session->Tick(now + kGreetingLimitMs);
    ASSERT_EQ(host.endings.size(), 1u);
    EXPECT_EQ(host.endings[0].reason, EndReason::RefusedGuest);
    EXPECT_NE(host.endings[0].notice.find("没有报上加入码"), std::string::npos) << host.endings[0].notice;
    EXPECT_EQ(gate.Refusals(), 1);
    EXPECT_EQ(host.table.newMatches, 0);

    // Two greetings a moment apart: the second is looked at a second after the first.
    Reset();
    Side second;
    knock(host, "10.0.0.5");
    knock(second, "10.0.0.6");
    const std::string wrongHello =
        EncodeFrame(Hello{kProtocolVersion, kPhysics, "111111", "乙"})->substr(kFrameHeaderBytes);
    const std::string rightHello =
        EncodeFrame(Hello{kProtocolVersion, kPhysics, kCode, "丙"})->substr(kFrameHeaderBytes);
    host.session->Receive(wrongHello, now);
    ASSERT_EQ(host.endings.size(), 1u);
    second.session->Receive(rightHello, now + 10);
    second.session->Tick(now + kTryIntervalMs - 1);
    EXPECT_EQ(second.starts, 0);
    second.session->Tick(now + kTryIntervalMs);
    EXPECT_EQ(second.starts, 1);
    EXPECT_TRUE(second.session->Running());
    EXPECT_EQ(second.session->PeerName(), "丙");
}

TEST_F(SessionTest, AQuietSideIsAskedAfterTwoSecondsAndLeftAfterTen) {
    Open();
    const int pings = host.SentOf(MessageType::Ping);
    now += kHeartbeatMs;
    host.session->Tick(now);
    EXPECT_EQ(host.SentOf(MessageType::Ping), pings + 1);
    connected = false; // the guest's answers stop arriving
    for (int second = 0; second < 10; ++second) {
        now += 1000;
        guest.session->Tick(now);
        host.session->Tick(now);
    }
    ASSERT_EQ(host.endings.size(), 1u);
    EXPECT_EQ(host.endings[0].reason, EndReason::Silence);
    EXPECT_NE(host.endings[0].notice.find("比赛在本机继续"), std::string::npos);
    EXPECT_TRUE(host.session->LocalPlayerAtTable());
}

TEST_F(SessionTest, LeavingTellsTheOtherSideWhy) {
    Open();
    guest.session->Leave(ByeReason::WindowClosed);
    Run();
    ASSERT_EQ(host.endings.size(), 1u);
    EXPECT_EQ(host.endings[0].reason, EndReason::PeerClosed);
    EXPECT_NE(host.endings[0].notice.find("关闭了游戏窗口"), std::string::npos);
    ASSERT_EQ(guest.endings.size(), 1u);
    EXPECT_EQ(guest.endings[0].reason, EndReason::LeftHere);
    EXPECT_EQ(host.table.status, "");
}

TEST_F(SessionTest, AHostThatGoesOnSendsTheMatchOnItsTable) {
    host.table.active = true;
    host.table.record.ScoreA = 7;
    host.table.record.Shooter = "B";
    SessionSetup resume;
    resume.resume = true;
    Open(resume);
    EXPECT_EQ(host.table.newMatches, 0);
    EXPECT_EQ(guest.table.record, host.table.record);
    EXPECT_EQ(guest.table.record.ScoreA, 7);
    EXPECT_TRUE(guest.session->LocalPlayerAtTable());
}

TEST_F(SessionTest, TheTableAndTheGameTravelWithTheMatchAndARackThatDriftsIsHealed) {
    host.table.active = true;
    MatchRulesRecord nine{TableKind::Real, GameKind::NineBall, {}};
    nine.rules.RaceTo = 3;
    nine.rules.RacksB = 1;
    nine.rules.RackNo = 2;
    nine.rules.Seed = 77;
    nine.rules.BrokeA = false;
    host.table.rules = nine;
    for (int ball = 10; ball < kBallCount; ++ball) // nine-ball's table
        host.table.record.BallX[ball] = host.table.record.BallY[ball] = 10000;
    SessionSetup resume;
    resume.resume = true;
    Open(resume);
    EXPECT_EQ(guest.table.rules, nine);
    EXPECT_EQ(guest.table.record, host.table.record);

    // The same balls but another rack state after a shot: the hashes differ
    // and the host's match puts the guest's rules right.
    guest.table.divergeRules = true;
    LocalStroke(AtTable(), 40);
    EXPECT_EQ(host.session->Resyncs(), 1);
    EXPECT_EQ(guest.table.rules, host.table.rules);
    EXPECT_EQ(guest.table.record, host.table.record);
    EXPECT_TRUE(host.endings.empty());
    EXPECT_TRUE(guest.endings.empty());
}

TEST_F(SessionTest, ANewMatchAgainstTheComputerOnTheHostEndsTheNetworkMatch) {
    Open();
    host.table.record.PlayerBName = "电脑初级";
    host.session->LocalMatchReplaced();
    Run();
    ASSERT_EQ(host.endings.size(), 1u);
    EXPECT_EQ(host.endings[0].reason, EndReason::LeftHere);
    ASSERT_EQ(guest.endings.size(), 1u);
    EXPECT_EQ(guest.endings[0].reason, EndReason::PeerLeft);
    EXPECT_EQ(guest.table.record.PlayerBName, "乙");
}

TEST_F(SessionTest, AGuestCannotPileUpRacks) {
    Open();
    // Two racks' frames may wait; a third is out of turn.
    LocalStroke(host, 40);
    guest.table.stroke.power = 40;
    guest.session->LocalStrokeStarting();
    Inject(guest, Rack{1, {}});
    EXPECT_TRUE(guest.endings.empty());
    Inject(guest, Rack{1, {}});
    ASSERT_EQ(guest.endings.size(), 1u);
    EXPECT_EQ(guest.endings[0].reason, EndReason::Fault);
}

} // namespace
} // namespace pool::net
