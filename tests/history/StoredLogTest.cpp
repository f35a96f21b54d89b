// The shot log beside a progress file: stored and loaded with it, deleted with
// it, and refused with a message (the match loads without it) when it is
// damaged or belongs to another progress file.
#include <gtest/gtest.h>

#include <bit>
#include <filesystem>

#include "history/LogFile.h"
#include "history/Practice.h"
#include "history/Replay.h"
#include "progress/MatchFile.h"
#include "progress/PanelModel.h"
#include "progress/ProgressCompanion.h"
#include "rules/RulesPlay.h"
#include "tests/history/HistoryTestSupport.h"
#include "tests/history/PlayStrokes.h"
#include "tests/progress/ProgressTestSupport.h"

namespace pool {
namespace {

using test::RecordedMessage;
using test::Strike;

class StoredLogTest : public test::HistoryFixture {
  protected:
    void SetUp() override {
        HistoryFixture::SetUp();
        // The companion is set globally and makes the panel's store, load and delete handle the
        // log too. TearDown clears it so that tests of other fixtures don't inherit it.
        SetProgressCompanion(&ShotLogCompanion());
    }
    void TearDown() override {
        SetProgressCompanion(nullptr);
        HistoryFixture::TearDown();
    }
    static std::filesystem::path Progress(const std::string& name) { return ScoreFolder() / (name + ".Gsv"); }
    static std::filesystem::path Log(const std::string& name) { return ScoreFolder() / (name + ".Gsl"); }
    // Stores through the panel as a player would: choose the page, type the name, press the
    // button.
    void Store(const std::string& name) {
        PanelModel panel;
        panel.Show(kPanelStore);
        panel.Text3 = name;
        screen.answers.push_back(MessageAnswer::Yes); // replace, when asked
        panel.Command1();
        // A first store under a name may ask nothing. The unused Yes is dropped here so that it
        // can't answer a later message.
        screen.answers.clear();
    }
    void Load(const std::string& name) {
        PanelModel panel;
        panel.Show(kPanelLoad);
        panel.Text3 = name;
        panel.Command1();
    }
    // As a member it exists before SetUp and until after TearDown, so the files of one test don't
    // reach the next.
    test::TempProgramFolder folder;
};

TEST_F(StoredLogTest, ANineBallMatchOnTheRealTableComesBackWithItsRackAndStrokes) {
    game.Table = TableKind::Real;
    StartRulesMatch(GameKind::NineBall, 3);
    // Starts the log after the match is set up, so that its first move begins from this rack.
    StartShotLog(false);
    test::PlayStrokes(6);
    const TableSnapshot stored = TakeSnapshot();
    ASSERT_EQ(stored.match.game, GameKind::NineBall);
    const std::vector<Move> moves = shotLog.Moves();
    Store("九球");
    const std::string bytes = test::ReadBytes(Progress("九球"));
    EXPECT_EQ(bytes.rfind("#DESKPOOL-MATCH 1\r\n", 0), 0u);
    EXPECT_FALSE(ReadProgressText(bytes).record) << "never a points match on the classic table";
    const std::string log = test::ReadBytes(Log("九球"));
    // Stops the test here if the log is too short, before the byte at index 8, which holds the
    // version, is read.
    ASSERT_GT(log.size(), 10u);
    EXPECT_EQ(log[8], kShotLogMatchVersion);

    // Replaces the match and empties the log, so what is compared below has to come from the
    // files.
    test::RackFreshMatch();
    StartShotLog(false);
    screen.messages.clear();
    Load("九球");
    for (const RecordedMessage& m : screen.messages)
        EXPECT_NE(m.title, kShotLogRefusedTitle) << m.text;
    EXPECT_EQ(TakeProgress(game), stored.progress);
    EXPECT_EQ(TakeMatchRules(game), stored.match);
    EXPECT_EQ(shotLog.Moves(), moves);
    EXPECT_FALSE(desk.RulesPanel[0].empty());
    // Taking the last stroke back puts the rack as it was before it.
    size_t last = moves.size();
    // last is one past the index of the stroke, which lets the unsigned count stop at 0 when there
    // is none. If the final move is a stroke, as PlayStrokes leaves it, last stays at
    // moves.size().
    while (last > 0 && moves[last - 1].kind != MoveKind::Stroke)
        --last;
    ASSERT_GT(last, 0u);
    ASSERT_TRUE(TakeBackShot());
    EXPECT_EQ(TakeMatchRules(game), moves[last - 1].before.match);
    EXPECT_EQ(TakeProgress(game), moves[last - 1].before.progress);

    // A damaged match file is refused with its line, and the match on the
    // table stays as it is.
    std::string damaged = bytes;
    // Keeps the length of the text and changes only the game's number. If the field were missing,
    // find would give npos and replace would throw, so the test can't go on with an undamaged
    // file.
    damaged.replace(damaged.find("game=2"), 6, "game=5");
    test::WriteBytes(Progress("九球"), damaged);
    // Taken after the stroke was taken back, so a refused load has to leave that position and not
    // the stored one.
    const TableSnapshot before = TakeSnapshot();
    screen.messages.clear();
    Load("九球");
    ASSERT_EQ(screen.messages.size(), 1u);
    EXPECT_EQ(screen.messages[0].title, kNotLoadedTitle);
    EXPECT_NE(screen.messages[0].text.find("第3行"), std::string::npos) << screen.messages[0].text;
    EXPECT_EQ(TakeSnapshot(), before);
}

TEST_F(StoredLogTest, AStoredMatchComesBackExactlyWithItsStrokes) {
    test::PlayStrokes(8);
    const TableSnapshot stored = TakeSnapshot();
    const std::vector<Move> moves = shotLog.Moves();
    Store("甲乙");
    ASSERT_TRUE(std::filesystem::exists(Progress("甲乙")));
    ASSERT_TRUE(std::filesystem::exists(Log("甲乙")));
    EXPECT_EQ(std::filesystem::file_size(Progress("甲乙")), test::ReadBytes(Progress("甲乙")).size());
    for (const auto& entry : std::filesystem::directory_iterator(ScoreFolder()))
        EXPECT_NE(entry.path().filename().string().rfind(".~", 0), 0u) << "no half-written file is left";

    // The progress file alone would put the balls back to 15 digits.
    const ProgressRecord rounded = *ReadProgressText(test::ReadBytes(Progress("甲乙"))).record;
    // One ball whose position changes through the progress file is enough. Without it the exact
    // comparison below would also pass if the log's full values were never used.
    bool someRounded = false;
    for (int i = 0; i < kBallCount; ++i)
        someRounded = someRounded || rounded.BallX[i] != stored.progress.BallX[i];
    ASSERT_TRUE(someRounded) << "the test needs a position that 15 digits cannot hold";

    test::RackFreshMatch();
    StartShotLog(false);
    screen.messages.clear();
    Load("甲乙");
    EXPECT_EQ(TakeProgress(game), stored.progress) << "every value to the last bit";
    EXPECT_EQ(shotLog.Moves(), moves);
    EXPECT_FALSE(shotLog.Practice());
    for (const RecordedMessage& m : screen.messages)
        EXPECT_NE(m.title, kShotLogRefusedTitle);
    ASSERT_TRUE(ReplayWholeMatch());
    // Counts the eight strokes only; placements in the log are not replayed strokes.
    EXPECT_EQ(LastReplay().identical, 8);
    ASSERT_TRUE(TakeBackShot());
}

TEST_F(StoredLogTest, WhatWasTakenBackIsNotStored) {
    test::PlayStrokes(5);
    ASSERT_TRUE(TakeBackShot());
    ASSERT_TRUE(TakeBackShot());
    // The position counts the moves still in force. With five strokes, no placements and two taken
    // back it is 3, and only those may come back from the file.
    const size_t kept = shotLog.Position();
    Store("back");
    test::RackFreshMatch();
    Load("back");
    EXPECT_EQ(shotLog.Moves().size(), kept);
    EXPECT_FALSE(CanRedoShot());
}

TEST_F(StoredLogTest, AProgressFileWithoutALogLoadsAsBefore) {
    test::WriteBytes(Progress("handmade"), test::HandmadeProgressFile());
    // Gives the log a stroke of the earlier match; otherwise it would be empty after the load
    // whatever the load did.
    Strike(0.8, 194);
    screen.messages.clear();
    Load("handmade");
    EXPECT_EQ(TakeProgress(game), *ReadProgressText(test::HandmadeProgressFile()).record);
    EXPECT_TRUE(shotLog.Moves().empty());
    EXPECT_FALSE(CanTakeBack()) << "the earlier match's strokes are not this one's";
    for (const RecordedMessage& m : screen.messages)
        EXPECT_NE(m.title, kShotLogRefusedTitle);
}

TEST_F(StoredLogTest, ADamagedOrStrayLogIsRefusedAndTheMatchLoadsWithoutIt) {
    test::PlayStrokes(4);
    Store("one");
    // Another seed and two more strokes give the second file a different position, which the
    // mismatch case below relies on.
    test::PlayStrokes(2, 99);
    Store("two");
    const std::string good = test::ReadBytes(Log("one"));
    struct Case {
        const char* what;
        std::function<void()> spoil;
        const char* reason;
    };
    // The cases run in order on the same pair of files, and each builds on what the one before
    // left. The directory case has to stay last, since a log can't be written where a directory
    // stands.
    const Case cases[] = {
        {"cut short", [&] { test::WriteBytes(Log("one"), good.substr(0, good.size() / 2)); },
         "已损坏或不完整"},
        {"a byte changed",
         [&] {
             std::string changed = good;
             // Flips a single bit and keeps the length, so the size alone can't give the damage
             // away.
             changed[good.size() / 2] ^= 0x10;
             test::WriteBytes(Log("one"), changed);
         },
         "已损坏或不完整"},
        {"a store stopped between its two renames",
         [&] {
             // Puts back the whole log first, then sets the other match's progress beside it. Both
             // files are sound by themselves, so only comparing them shows that they don't belong
             // together.
             test::WriteBytes(Log("one"), good);
             test::WriteBytes(Progress("one"), test::ReadBytes(Progress("two")));
         },
         "与进度表不符"},
        {"unreadable",
         [&] {
             std::filesystem::remove(Log("one"));
             // A directory under the log's name exists but can't be read as a file, and it must
             // count as damaged, not as a missing log.
             std::filesystem::create_directory(Log("one"));
         },
         "已损坏或不完整"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.spoil();
        const std::string logBytes =
            std::filesystem::is_directory(Log("one")) ? "" : test::ReadBytes(Log("one"));
        // Read after the spoiling, because the rename case replaces the progress file and the
        // match must load as it is now on disk.
        const ProgressRecord stored = *ReadProgressText(test::ReadBytes(Progress("one"))).record;
        test::RackFreshMatch();
        Strike(0.8, 194);
        screen.messages.clear();
        Load("one");
        EXPECT_EQ(TakeProgress(game), stored) << "the match loads from its progress file";
        EXPECT_TRUE(shotLog.Moves().empty());
        EXPECT_FALSE(CanTakeBack());
        ASSERT_FALSE(screen.messages.empty());
        // Loading may show other messages first; the refusal has to be the last one.
        const RecordedMessage& m = screen.messages.back();
        EXPECT_EQ(m.title, kShotLogRefusedTitle);
        EXPECT_NE(m.text.find("“one”"), std::string::npos) << m.text;
        EXPECT_NE(m.text.find(c.reason), std::string::npos) << m.text;
        if (!std::filesystem::is_directory(Log("one"))) {
            EXPECT_EQ(test::ReadBytes(Log("one")), logBytes) << "the refused file is left as it is";
        }
    }
}

TEST_F(StoredLogTest, DeletingAProgressDeletesItsLog) {
    Strike(0.8, 194);
    Store("gone");
    Store("kept");
    PanelModel panel;
    panel.Show(kPanelLoad);
    panel.Text3 = "gone";
    // Answers the question that comes before the deletion.
    screen.answers = {MessageAnswer::Yes};
    panel.Command3();
    EXPECT_FALSE(std::filesystem::exists(Progress("gone")));
    EXPECT_FALSE(std::filesystem::exists(Log("gone")));
    EXPECT_TRUE(std::filesystem::exists(Log("kept")));
    // The list is read without showing the page again, so deleting has to refresh it as well.
    EXPECT_EQ(panel.List1, std::vector<std::string>{"kept"}) << "a log is never listed as a progress";
}

TEST_F(StoredLogTest, APracticeTableStoresAndLoadsAsOne) {
    const std::pair<TableKind, GameKind> tables[] = {
        {TableKind::Classic, GameKind::Points},
        {TableKind::Real, GameKind::NineBall},
        {TableKind::Classic, GameKind::EightBall},
    };
    for (const auto& [table, kind] : tables) {
        SCOPED_TRACE(GameName(kind));
        test::RackFreshMatch();
        // Set before StartPractice, which takes its table and game from the match before it.
        game.Table = table;
        game.Game = kind;
        StartPractice();
        Strike(0.8, 194);
        const test::Seen stored = test::Look();
        // All three rounds use the same name, so from the second on the Yes in Store replaces the
        // earlier files.
        Store("drill");
        test::RackFreshMatch();
        // Leaves an ordinary table with an empty log, so the practice state checked below can only
        // come from the load.
        StartShotLog(false);
        Load("drill");
        EXPECT_TRUE(PracticeTable());
        EXPECT_EQ(game.Table, table);
        EXPECT_EQ(game.Game, kind);
        EXPECT_EQ(game.Rules.InHand, BallInHand::None);
        EXPECT_EQ(desk.BottomBar[1], kPracticeRoundLabel);
        EXPECT_EQ(desk.RulesPanel, (std::array<std::string, 2>{})) << "no rules' panel";
        EXPECT_EQ(test::Look().snapshot.progress, stored.snapshot.progress);
        EXPECT_EQ(shotLog.Moves().size(), 1u);
        // Needs the layout kept with the stored stroke, so it shows that the loaded log can be
        // used and not only counted.
        EXPECT_TRUE(PracticeAgain());
    }
}

} // namespace
} // namespace pool
