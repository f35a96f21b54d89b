// A stored match that is not the points game on the classic table: its own
// kind of file, read with the care of a progress file, never a classic match.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "progress/MatchFile.h"
#include "progress/ProgressFile.h"
#include "tests/progress/ProgressTestSupport.h"

namespace pool {
namespace {

ProgressRecord Handmade() {
    return *ReadProgressText(test::HandmadeProgressFile()).record;
}

// The handmade match with nine-ball's balls 10 to 15 off the table.
ProgressRecord NineBallTable() {
    ProgressRecord p = Handmade();
    for (int ball = 10; ball < kBallCount; ++ball) {
        p.BallX[ball] = p.BallY[ball] = 10000;
        p.BallVX[ball] = p.BallVY[ball] = p.BallSpeed[ball] = 0;
    }
    return p;
}

MatchRulesRecord NineBallOnTheRealTable() {
    MatchRulesRecord m{TableKind::Real, GameKind::NineBall, {}};
    m.rules.RaceTo = 7;
    m.rules.RacksA = 3;
    m.rules.RacksB = 2;
    m.rules.RackNo = 6;
    m.rules.Seed = 4000000000u;
    m.rules.BreakShot = false;
    m.rules.BrokeA = false;
    m.rules.FoulsB = 2;
    m.rules.InHand = BallInHand::Anywhere;
    m.rules.Push = PushOut::Choosing;
    return m;
}

TEST(MatchFileTest, EveryKindOfMatchComesBackAndThePlainOneStaysTheProgressFile) {
    MatchRulesRecord eight{TableKind::Classic, GameKind::EightBall, {}};
    eight.rules.RaceTo = 1;
    eight.rules.GroupA = BallGroup::Stripes;
    eight.rules.BreakShot = false;
    const struct {
        MatchRulesRecord rules;
        ProgressRecord progress;
    } cases[] = {
        {NineBallOnTheRealTable(), NineBallTable()},
        {eight, Handmade()},
        {MatchRulesRecord{TableKind::Real, GameKind::Points, {}}, Handmade()},
        {MatchRulesRecord{}, Handmade()},
    };
    for (const auto& c : cases) {
        const std::optional<std::string> bytes = WriteMatchText(c.progress, c.rules);
        ASSERT_TRUE(bytes);
        const bool plain = IsPlainProgressMatch(c.rules);
        if (plain)
            EXPECT_EQ(*bytes, *WriteProgressText(c.progress)) << "byte for byte the 131 lines";
        else
            EXPECT_EQ(bytes->rfind("#DESKPOOL-MATCH 1\r\n", 0), 0u);
        // No reader of progress files takes a match file for a match.
        EXPECT_EQ(ReadProgressText(*bytes).record.has_value(), plain);
        const MatchReadResult read = ReadMatchText(*bytes);
        ASSERT_TRUE(read.record) << read.error.line << ": " << read.error.reason;
        EXPECT_EQ(read.rules, c.rules);
        EXPECT_EQ(WriteProgressText(*read.record), WriteProgressText(c.progress));
    }
}

TEST(MatchFileTest, EachDamagedLineIsRefusedAtThatLine) {
    const std::string good = *WriteMatchText(NineBallTable(), NineBallOnTheRealTable());
    // Line by line: the value replaced by something out of range or of the
    // wrong form, or a value the game cannot reach with the others.
    const struct {
        int line;
        std::string from, to;
    } cases[] = {
        {1, "#DESKPOOL-MATCH 1", "#DESKPOOL-MATCH x"},
        {2, "table=1", "table=2"},
        {3, "game=2", "game=3"},
        {13, "game=2", "game=1"}, // eight-ball with a push-out under way
        {4, "race=7", "race=16"},
        {4, "race=7", "rice=7"},
        {5, "racks=3 2", "racks=3"},
        {5, "racks=3 2", "racks=7 2"},
        {6, "rack=6", "rack=5"},
        {7, "seed=4000000000", "seed=4294967296"},
        {7, "seed=4000000000", "seed=-1"},
        {8, "break=0", "break=2"},
        {9, "breaker=B", "breaker=C"},
        {10, "group=0", "group=1"},
        {11, "fouls=0 2", "fouls=0 3"},
        {12, "inhand=1", "inhand=3"},
        {13, "push=3", "push=4"},
        {13, "push=3", "push=3 "},
        {kMatchHeaderLines + 1, "\r\n\"", "\r\n"}, // the first name's quote
    };
    for (const auto& c : cases) {
        std::string bytes = good;
        const size_t at = bytes.find(c.from);
        ASSERT_NE(at, std::string::npos) << c.from;
        bytes.replace(at, c.from.size(), c.to);
        const MatchReadResult read = ReadMatchText(bytes);
        EXPECT_FALSE(read.record) << c.to;
        EXPECT_EQ(read.error.line, c.line) << c.to << ": " << read.error.reason;
        EXPECT_FALSE(read.error.reason.empty());
    }
    // Ball 10 on the cloth in nine-ball: refused at its line.
    ProgressRecord ten = NineBallTable();
    ten.BallX[10] = ten.BallY[10] = 100;
    const MatchReadResult tenRead = ReadMatchText(*WriteMatchText(ten, NineBallOnTheRealTable()));
    EXPECT_FALSE(tenRead.record);
    EXPECT_EQ(tenRead.error.line, kMatchHeaderLines + 3 + 7 * 10 + 2);
    // A ball moved off the table is refused at the line of the value that
    // puts it there; a dropped ball parked far away is not (balls 10 to 15).
    const struct {
        int ball;
        double x, y;
        int line;
    } offTable[] = {
        {1, 900, 180, kMatchHeaderLines + 3 + 7 * 1 + 2},
        {0, 100, 400, kMatchHeaderLines + 3 + 7 * 0 + 3},
        {5, -1, 100, kMatchHeaderLines + 3 + 7 * 5 + 2},
    };
    for (const auto& c : offTable) {
        ProgressRecord moved = NineBallTable();
        moved.BallX[c.ball] = c.x;
        moved.BallY[c.ball] = c.y;
        const MatchReadResult off = ReadMatchText(*WriteMatchText(moved, NineBallOnTheRealTable()));
        EXPECT_FALSE(off.record) << c.ball;
        EXPECT_EQ(off.error.line, c.line) << off.error.reason;
    }
    // Cut short anywhere before its last line, it is refused.
    for (size_t size = 0; size + 8 < good.size(); size += 97)
        EXPECT_FALSE(ReadMatchText(good.substr(0, size)).record) << size;
    // A newer game's file says so.
    std::string newer = good;
    newer.replace(0, 17, "#DESKPOOL-MATCH 2");
    const MatchReadResult read = ReadMatchText(newer);
    EXPECT_FALSE(read.record);
    EXPECT_TRUE(read.newerVersion);
}

// Earlier builds counted eight-ball's fouls in a row, without a limit; their
// matches load with the count they hold, which this game no longer keeps.
TEST(MatchFileTest, EightBallMatchesOfEarlierBuildsLoadWithTheirFoulCounts) {
    MatchRulesRecord eight{TableKind::Real, GameKind::EightBall, {}};
    eight.rules.BreakShot = false;
    eight.rules.GroupA = BallGroup::Solids;
    const std::string fresh = *WriteMatchText(Handmade(), eight);
    for (const char* fouls : {"fouls=2 1", "fouls=3 0", "fouls=0 127"}) {
        std::string bytes = fresh;
        bytes.replace(bytes.find("fouls=0 0"), 9, fouls);
        const MatchReadResult read = ReadMatchText(bytes);
        ASSERT_TRUE(read.record) << fouls << ": " << read.error.reason;
        EXPECT_EQ(WriteMatchText(*read.record, read.rules), bytes) << fouls;
    }
    std::string beyond = fresh;
    beyond.replace(beyond.find("fouls=0 0"), 9, "fouls=0 128");
    EXPECT_EQ(ReadMatchText(beyond).error.line, 11);
}

TEST(MatchFileTest, SeedCorpusIsReadAsItsNamesSay) {
    const std::filesystem::path corpus =
        std::filesystem::path(POOL_TEST_DATA) / ".." / ".." / "fuzz" / "corpus" / "match_reader";
    int seen = 0;
    for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
        const std::string name = entry.path().filename().string();
        const MatchReadResult read = ReadMatchText(test::ReadBytes(entry.path()));
        EXPECT_EQ(read.record.has_value(), name.rfind("good_", 0) == 0) << name << ": " << read.error.reason;
        ++seen;
    }
    EXPECT_GE(seen, 10);
}

} // namespace
} // namespace pool
