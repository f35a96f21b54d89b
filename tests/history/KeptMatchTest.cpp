// The match kept when the window closes: written whole, read back to the last
// bit with its strokes, offered at the next start and continued or discarded;
// a damaged kept match is refused with a message, never loaded.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "history/KeptMatch.h"
#include "history/Practice.h"
#include "history/Replay.h"
#include "rules/RulesPlay.h"
#include "tests/history/HistoryTestSupport.h"
#include "tests/history/PlayStrokes.h"
#include "tests/progress/ProgressTestSupport.h"

namespace pool {
namespace {

using test::RecordedMessage;

class KeptMatchTest : public test::HistoryFixture {
  protected:
    // The program as it starts: no match set up, the empty table.
    static void FreshStart() {
        game = GameState{};
        desk = Desk{};
        LoadDeskPictures(desk);
        StartShotLog(false);
    }
    static std::filesystem::path Aside() {
        std::filesystem::path aside = KeptMatchFile();
        aside += ".bad";
        return aside;
    }
    test::TempProgramFolder folder;
};

TEST_F(KeptMatchTest, AKeptMatchComesBackExactlyWithItsStrokes) {
    test::PlayStrokes(9);
    test::Aim(123.4); // the route line on the table, as the player left it
    const test::Seen before = test::Look();
    const std::vector<Move> moves = shotLog.Moves();
    ASSERT_EQ(KeepMatch(false), KeepOutcome::Kept);
    ASSERT_TRUE(std::filesystem::is_regular_file(KeptMatchFile()));
    for (const auto& entry : std::filesystem::directory_iterator(KeptMatchFolder()))
        EXPECT_EQ(entry.path().filename(), kKeptMatchFileName) << "no half-written file is left";

    // Read back: the same bytes, and the progress and log they hold.
    const std::string bytes = test::ReadBytes(KeptMatchFile());
    const KeptMatchRead read = ReadKeptMatch(bytes);
    ASSERT_TRUE(read.kept) << read.detail;
    EXPECT_EQ(WriteKeptMatch(*read.kept), bytes);
    EXPECT_FALSE(read.kept->network);
    ASSERT_TRUE(read.log);
    EXPECT_EQ(read.log->moves, moves);
    EXPECT_EQ(read.log->end, before.snapshot);

    FreshStart();
    screen.messages.clear();
    screen.answers = {MessageAnswer::Yes};
    EXPECT_EQ(OfferKeptMatch(), KeptOffer::Continued);
    ASSERT_EQ(screen.messages.size(), 1u);
    const RecordedMessage& question = screen.messages.front();
    EXPECT_EQ(question.text.rfind(kContinueQuestion, 0), 0u) << question.text;
    EXPECT_EQ(question.buttons, MessageButtons::YesNo);
    EXPECT_NE(question.text.find("甲 对 乙"), std::string::npos) << question.text;
    EXPECT_EQ(question.text.find("网络"), std::string::npos) << question.text;

    EXPECT_PRED_FORMAT2(test::SameLook, test::Look(), before);
    EXPECT_TRUE(game.GameActive);
    EXPECT_EQ(shotLog.Moves(), moves);
    EXPECT_FALSE(std::filesystem::exists(KeptMatchFile())) << "offered once";
    ASSERT_TRUE(ReplayWholeMatch());
    EXPECT_EQ(LastReplay().identical, LastReplay().strokes);
    EXPECT_TRUE(TakeBackShot());
    EXPECT_EQ(OfferKeptMatch(), KeptOffer::None);
}

TEST_F(KeptMatchTest, AnEightBallMatchIsKeptWithItsTableAndRack) {
    game.Table = TableKind::Real;
    StartRulesMatch(GameKind::EightBall, 4);
    StartShotLog(false);
    test::PlayStrokes(5);
    const TableSnapshot before = TakeSnapshot();
    ASSERT_EQ(KeepMatch(false), KeepOutcome::Kept);
    const KeptMatchRead read = ReadKeptMatch(test::ReadBytes(KeptMatchFile()));
    ASSERT_TRUE(read.kept) << read.detail;
    ASSERT_TRUE(read.log) << ShotLogFaultText(read.shotLogFault);
    EXPECT_EQ(read.rules, before.match);
    EXPECT_FALSE(ReadProgressText(read.kept->progress).record) << "never a points match on the classic table";

    FreshStart();
    screen.answers = {MessageAnswer::Yes};
    EXPECT_EQ(OfferKeptMatch(), KeptOffer::Continued);
    EXPECT_EQ(TakeMatchRules(game), before.match);
    EXPECT_EQ(TakeProgress(game), before.progress);
}

TEST_F(KeptMatchTest, StartingAfreshDiscardsTheKeptMatch) {
    test::PlayStrokes(3);
    ASSERT_EQ(KeepMatch(false), KeepOutcome::Kept);
    const std::string kept = test::ReadBytes(KeptMatchFile());

    // A "No" while the window is going away is nobody's answer.
    FreshStart();
    EXPECT_EQ(OfferKeptMatch([] { return false; }), KeptOffer::None);
    EXPECT_EQ(test::ReadBytes(KeptMatchFile()), kept);

    screen.answers = {MessageAnswer::No};
    EXPECT_EQ(OfferKeptMatch(), KeptOffer::Discarded);
    EXPECT_FALSE(game.GameActive);
    EXPECT_TRUE(shotLog.Moves().empty());
    EXPECT_FALSE(std::filesystem::exists(KeptMatchFile()));
    EXPECT_EQ(OfferKeptMatch(), KeptOffer::None);

    // Closing with no match on the table leaves nothing, and removes nothing.
    EXPECT_EQ(KeepMatch(false), KeepOutcome::NothingToKeep);
    EXPECT_FALSE(std::filesystem::exists(KeptMatchFile()));
}

TEST_F(KeptMatchTest, ANetworkMatchIsKeptAndContinuesAtOneKeyboard) {
    test::PlayStrokes(4);
    const test::Seen before = test::Look();
    ASSERT_EQ(KeepMatch(true), KeepOutcome::Kept);
    FreshStart();
    screen.answers = {MessageAnswer::Yes};
    EXPECT_EQ(OfferKeptMatch(), KeptOffer::Continued);
    ASSERT_FALSE(screen.messages.empty());
    EXPECT_NE(screen.messages.front().text.find("作为单机比赛"), std::string::npos)
        << screen.messages.front().text;
    EXPECT_PRED_FORMAT2(test::SameLook, test::Look(), before);
    EXPECT_TRUE(CanTakeBack()) << "a match at one keyboard";
}

TEST_F(KeptMatchTest, APracticeTableIsKeptAsOne) {
    for (const GameKind kind : {GameKind::Points, GameKind::NineBall}) {
        SCOPED_TRACE(static_cast<int>(kind));
        test::RackFreshMatch();
        game.Table = TableKind::Real;
        game.Game = kind;
        StartPractice();
        test::Strike(0.8, 194);
        const test::Seen kept = test::Look();
        ASSERT_EQ(KeepMatch(false), KeepOutcome::Kept);
        FreshStart();
        screen.answers = {MessageAnswer::Yes};
        ASSERT_EQ(OfferKeptMatch(), KeptOffer::Continued);
        EXPECT_TRUE(PracticeTable());
        EXPECT_EQ(game.Table, TableKind::Real);
        EXPECT_EQ(game.Game, kind);
        EXPECT_EQ(game.Rules.InHand, BallInHand::None);
        EXPECT_EQ(desk.BottomBar[1], kPracticeRoundLabel);
        EXPECT_EQ(desk.RulesPanel, (std::array<std::string, 2>{})) << "no rules' panel";
        EXPECT_EQ(test::Look().snapshot.progress, kept.snapshot.progress);
        EXPECT_TRUE(PracticeAgain());
    }
}

TEST_F(KeptMatchTest, AClosingDuringAStrokeKeepsTheTableBeforeIt) {
    test::PlayStrokes(2);
    test::Aim(10);
    const TableSnapshot beforeStroke = TakeSnapshot();
    const size_t moves = shotLog.Moves().size();
    std::optional<KeptMatch> midShot;
    screen.onEventPass = [&] {
        if (!midShot && game.ShotRunning)
            midShot = MatchToKeep(false);
    };
    test::Hit(120);
    screen.onEventPass = nullptr;
    ASSERT_TRUE(midShot);
    const KeptMatchRead read = ReadKeptMatch(WriteKeptMatch(*midShot));
    ASSERT_TRUE(read.log) << read.detail;
    EXPECT_EQ(read.log->end, beforeStroke);
    EXPECT_EQ(read.log->moves.size(), moves);
}

TEST_F(KeptMatchTest, ADamagedKeptMatchIsRefusedAndNeverLoaded) {
    test::PlayStrokes(5);
    const std::optional<KeptMatch> kept = MatchToKeep(false);
    ASSERT_TRUE(kept);
    const std::string good = WriteKeptMatch(*kept);
    // Another match's log in a sound frame: it does not belong to this progress.
    test::PlayStrokes(1, 7);
    KeptMatch stray = *kept;
    stray.shotLog = MatchToKeep(false)->shotLog;
    KeptMatch badProgress = *kept;
    badProgress.progress[badProgress.progress.size() / 2] = 'x';
    std::string newer = good;
    newer[8] = 2;
    std::string flipped = good;
    flipped[good.size() / 3] ^= 0x04;
    struct Case {
        const char* what;
        std::function<void()> spoil;
        const char* reason;
    };
    const auto write = [](const std::string& bytes) { test::WriteBytes(KeptMatchFile(), bytes); };
    const Case cases[] = {
        {"empty", [&] { write(""); }, "不是本游戏保存的比赛"},
        {"not a kept match", [&] { write(test::HandmadeProgressFile()); }, "不是本游戏保存的比赛"},
        {"cut short", [&] { write(good.substr(0, good.size() / 2)); }, "已损坏或不完整"},
        {"cut in its header", [&] { write(good.substr(0, 12)); }, "已损坏或不完整"},
        {"a byte changed", [&] { write(flipped); }, "已损坏或不完整"},
        {"a newer version", [&] { write(newer); }, "更新版本"},
        {"a broken progress in a sound frame", [&] { write(WriteKeptMatch(badProgress)); }, "进度表已损坏"},
        {"a stray log in a sound frame", [&] { write(WriteKeptMatch(stray)); }, "击球记录无法使用"},
        {"too large", [&] { write(good + std::string(kKeptMatchMaxBytes, '\0')); }, "文件过大"},
        {"a folder in its place",
         [&] {
             std::filesystem::remove(KeptMatchFile());
             std::filesystem::create_directory(KeptMatchFile());
         },
         "已损坏或不完整"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::create_directories(KeptMatchFolder());
        c.spoil();
        FreshStart();
        const GameState start = game;
        screen.messages.clear();
        screen.answers = {MessageAnswer::Yes};
        EXPECT_EQ(OfferKeptMatch(), KeptOffer::Refused);
        EXPECT_EQ(game, start) << "nothing of it reaches the game";
        EXPECT_TRUE(shotLog.Moves().empty());
        ASSERT_EQ(screen.messages.size(), 1u) << "no question, one message";
        const RecordedMessage& m = screen.messages.front();
        EXPECT_EQ(m.title, kKeptMatchRefusedTitle);
        EXPECT_NE(m.text.find(c.reason), std::string::npos) << m.text;
        EXPECT_FALSE(std::filesystem::exists(KeptMatchFile())) << "not offered again";
        EXPECT_TRUE(std::filesystem::exists(Aside())) << "put aside for a look";
        EXPECT_EQ(OfferKeptMatch(), KeptOffer::None);
        std::filesystem::remove(Aside());
    }
}

TEST_F(KeptMatchTest, ALogOfAnotherPhysicsLeavesTheMatchToItsProgressFile) {
    test::PlayStrokes(3);
    KeptMatch kept = *MatchToKeep(false);
    const ProgressRecord record = *ReadProgressText(kept.progress).record;
    // The physics fingerprint follows the log's magic, version and flags; the
    // log's own checksum made right again.
    kept.shotLog[11] ^= 0x01;
    const size_t end = kept.shotLog.size() - 8;
    uint64_t sum = Fingerprint(std::string_view(kept.shotLog).substr(0, end));
    for (int i = 0; i < 8; ++i)
        kept.shotLog[end + static_cast<size_t>(i)] = static_cast<char>(sum >> (8 * i));
    const KeptMatchRead read = ReadKeptMatch(WriteKeptMatch(kept));
    ASSERT_TRUE(read.kept) << read.detail;
    EXPECT_FALSE(read.log);
    EXPECT_EQ(read.shotLogFault, ShotLogFault::OtherPhysics);

    std::filesystem::create_directories(KeptMatchFolder());
    test::WriteBytes(KeptMatchFile(), WriteKeptMatch(kept));
    FreshStart();
    screen.answers = {MessageAnswer::Yes};
    EXPECT_EQ(OfferKeptMatch(), KeptOffer::Continued);
    EXPECT_EQ(TakeProgress(game), record);
    EXPECT_TRUE(game.GameActive);
    EXPECT_TRUE(shotLog.Moves().empty());
    ASSERT_FALSE(screen.messages.empty());
    EXPECT_EQ(screen.messages.back().title, kShotLogRefusedTitle);
}

} // namespace
} // namespace pool
