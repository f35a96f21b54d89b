/*
 * Pins down how a match is stored, from single numbers through the 131 lines of text to the file
 * on disk. FormatDecimal and ParseDecimal come first, then WriteProgressText and ReadProgressText,
 * then ReplaceProgressFile and LoadProgressBytes, which carry the bytes to and from the Score
 * folder. Many cases start from one good text, damage a single place and expect the refusal to
 * name that line. The last tests deal with temporary files left by a store that was broken off,
 * told apart by name, age and lock.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <locale>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/Files.h"
#include "progress/ProgressFile.h"
#include "tests/progress/ProgressTestSupport.h"

namespace pool {
namespace {

// Cuts only at CR LF, so a lone line feed stays inside its line and spoils the comparison that
// follows. Bytes behind the last line end are reported but not returned.
std::vector<std::string> SplitCrLf(const std::string& bytes) {
    std::vector<std::string> lines;
    size_t start = 0;
    // The next search starts two bytes on, behind the CR LF just found. When none is left, start
    // is where the unread rest begins.
    for (size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(bytes.substr(start, end - start));
    EXPECT_EQ(start, bytes.size()) << "bytes after the last CR LF";
    return lines;
}

// The reverse of SplitCrLf: the last line gets its line end too, so splitting and joining a good
// file gives the same bytes.
std::string JoinCrLf(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& line : lines)
        out += line + "\r\n";
    return out;
}

// A match in the middle of round 3 with awkward numbers everywhere.
GameState SampleMatch() {
    // The values are chosen by ball number, so a ball or column mixed up with another shows in the
    // tests that use this match.
    GameState s;
    s.PlayerAName = "蓝色海豚";
    s.PlayerBName = " 億刓 x"; // GBK trail bytes 0x5C and 0x7C, and a blank kept
    for (int i = 0; i < kBallCount; ++i) {
        // Sprites lie on a grid of 26, six rows by eight columns. The remainders keep each ball on
        // it: ball 7 gets row 26 and column 182.
        s.BallSpriteY[i] = static_cast<int16_t>(26 * (i % 6));
        s.BallSpriteX[i] = static_cast<int16_t>(26 * (i % 8));
        // More digits than the file keeps: for ball 1 this is 131.123456789012345, written as
        // 131.123456789012.
        s.BallX[i] = 100 + i * 31.123456789012345;
        s.BallY[i] = (i + 1) * 100.0 / 3;
        // The factor 1e-7 makes these small enough to need the exponent form, and cosine and sine
        // bring in both signs.
        s.BallVX[i] = std::cos(i) * 1e-7;
        s.BallVY[i] = -std::sin(i) * 3.75;
        s.BallSpeed[i] = std::sqrt(i) / 7;
    }
    // Far off the table on either side, the way dropped balls are parked; the file has to keep
    // such positions.
    s.BallX[4] = 10000;
    s.BallY[4] = -10000;
    s.BallX[9] = -10000;
    s.RoundScoresA = {9, 3, 8, 0, 0};
    s.RoundScoresB = {6, 12, 5, 0, 0};
    s.ScoreA = 8;
    s.ScoreB = 5;
    s.RoundNo = 3;
    s.Shooter = "B";
    s.CueInHand = true;
    s.PottedThisShot = true;
    s.PottedCount = 13;
    return s;
}

TEST(ProgressDecimalTest, WritesFifteenDigitsWithoutLeadingZeroAndExponentAtTheEnds) {
    // A comma locale must not reach the file.
    struct CommaPoint : std::numpunct<char> {
        char do_decimal_point() const override { return ','; }
    };
    // The locale takes ownership of the facet, so the new needs no delete. The previous global
    // locale is kept to be put back at the end.
    const std::locale previous = std::locale::global(std::locale(std::locale::classic(), new CommaPoint));
    // Plain digits are used from .0001 up to fifteen whole digits; 1e-5 and 1E+15 are the first
    // values past each end. 9.9999999999999999e14 is already 1e15 as a double, because doubles of
    // that size lie 0.125 apart. The minus sign of zero is dropped.
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {0, "0"},
        {-0.0, "0"},
        {0.5, ".5"},
        {-0.5, "-.5"},
        {120, "120"},
        {-10000, "-10000"},
        {522.51666, "522.51666"},
        {194.5, "194.5"},
        {1.0 / 3, ".333333333333333"},
        {2000.0 / 3, "666.666666666667"},
        {0.0001, ".0001"},
        {0.000123, ".000123"},
        {1e-5, "1E-05"},
        {-1.23e-7, "-1.23E-07"},
        {999999999999999, "999999999999999"},
        {1e15, "1E+15"},
        {9.9999999999999999e14, "1E+15"},
        {1.5e20, "1.5E+20"},
        {1e100, "1E+100"},
        {123456789012345678.0, "1.23456789012346E+17"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatDecimal(c.value), c.text) << c.value;
    // The global locale belongs to the whole process; left in place, the comma would reach the
    // tests that follow.
    std::locale::global(previous);
}

TEST(ProgressDecimalTest, ReadsWithOrWithoutLeadingZeroAndRefusesOtherText) {
    // Reading is more lenient than writing: a leading zero, a small e, a bare point at the end and
    // padding zeros are accepted though FormatDecimal does not write them. 1E-400 is too small for
    // a double and reads as 0.
    const struct {
        const char* text;
        double value;
    } good[] = {{".5", 0.5},     {"-.5", -0.5},       {"0.5", 0.5},      {"-10000", -10000},
                {"1E-05", 1e-5}, {"1.5E+20", 1.5e20}, {"1e3", 1000},     {"7.", 7},
                {"-0", 0},       {"1E-400", 0},       {"00012.50", 12.5}};
    for (const auto& g : good) {
        const std::optional<double> v = ParseDecimal(g.text);
        // ASSERT and not EXPECT, since the next line takes the value out of the optional.
        ASSERT_TRUE(v.has_value()) << g.text;
        EXPECT_EQ(*v, g.value) << g.text;
    }
    // The whole text has to be one number, so a rest as in \"1 2\" is refused. A plus sign in
    // front, hexadecimal, nan and inf are refused too, though common library parsers may take some
    // of them.
    for (const char* bad : {"", ".", "-", "+1", "1,5", "abc", "\"1\"", "1E", "1E+", "nan", "inf", "-inf",
                            "0x10", "1E+400", "1 2", "1.2.3", "#TRUE#", "--1"})
        EXPECT_FALSE(ParseDecimal(bad).has_value()) << bad;
}

TEST(ProgressDecimalTest, AValueBeyondTheRangeIsRefusedWhateverTheSignOfItsExponent) {
    // Only the magnitude of the whole value says whether it is too large or
    // too small, never the exponent's sign alone.
    const std::string zeros(400, '0');
    const struct {
        std::string text;
        std::optional<double> value;
    } cases[] = {
        {"1" + zeros + "e-1", std::nullopt},      // 1E+399
        {"-1" + zeros + "e-1", std::nullopt},     //
        {"1" + zeros + "e-90", std::nullopt},     // 1E+310
        {".5e+309", std::nullopt},                //
        {"." + zeros + "1e+800", std::nullopt},   // 1E+399
        {"1e99999999999999999999", std::nullopt}, // an exponent beyond every integer type
        {"1" + zeros + "e-400", 1.0},             //
        {"1" + zeros + "e-100", 1e300},           //
        {"." + zeros + "1", 0.0},                 // 1E-401: too small reads as zero
        {"-." + zeros + "1e+300", -1e-101},       //
        {"1e-99999999999999999999", 0.0},         //
        {"1" + zeros + "e-99999999999999999999", 0.0},
        {"0." + zeros + "e99999", 0.0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseDecimal(c.text), c.value)
            << c.text.substr(0, 3) << "... (" << c.text.size() << " characters)";

    // In a file: refused with its line, like any other bad value.
    std::vector<std::string> lines = SplitCrLf(test::HandmadeProgressFile());
    lines[4] = "1" + zeros + "e-1"; // BallX of ball 0
    const ProgressReadResult read = ReadProgressText(JoinCrLf(lines));
    EXPECT_FALSE(read.record.has_value());
    EXPECT_EQ(read.error.line, 5);
}

TEST(ProgressFileFormatTest, WritesOneHundredThirtyOneCrLfLinesInTableOrder) {
    const GameState s = SampleMatch();
    const std::optional<std::string> bytes = WriteProgressText(TakeProgress(s));
    ASSERT_TRUE(bytes.has_value());
    const std::vector<std::string> lines = SplitCrLf(*bytes);
    // The 131 lines are 2 names, 7 values for each of 16 balls, 5 rounds with 2 scores, the 2
    // current scores, and 5 single values: 2 + 112 + 10 + 2 + 5.
    ASSERT_EQ(lines.size(), 131u);
    // The first line feed has to sit right behind a CR, so no bare one comes before it.
    EXPECT_EQ(bytes->find('\n'), bytes->find("\r\n") + 1);
    EXPECT_EQ(lines[0], "\"" + *Utf8ToGbk("蓝色海豚") + "\"");
    // The same name as fixed bytes. The check above uses Utf8ToGbk, as a writer might, and would
    // not notice an error in that conversion.
    EXPECT_EQ(lines[0], "\"\xC0\xB6\xC9\xAB\xBA\xA3\xEB\xE0\"");
    EXPECT_EQ(lines[1], "\"" + *Utf8ToGbk(" 億刓 x") + "\"");
    // Ball 4: lines 3 + 4 * 7 onwards.
    const size_t ball4 = 2 + 4 * 7;
    EXPECT_EQ(lines[ball4 + 0], "104"); // BallSpriteY
    EXPECT_EQ(lines[ball4 + 1], "104"); // BallSpriteX
    EXPECT_EQ(lines[ball4 + 2], "10000");
    EXPECT_EQ(lines[ball4 + 3], "-10000");
    EXPECT_EQ(lines[ball4 + 4], FormatDecimal(s.BallVX[4]));
    EXPECT_EQ(lines[2 + 1 * 7 + 2], "131.123456789012"); // BallX[1]
    EXPECT_EQ(lines[2 + 0 * 7 + 3], "33.3333333333333"); // BallY[0]
    // The balls end at index 113. The round scores go A, B, A, B and so on, not first all of A: 9
    // 6, 3 12, 8 5, then two empty rounds.
    const std::vector<std::string> tail(lines.begin() + 114, lines.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"9", "6", "3", "12", "8", "5", "0", "0", "0", "0", "8", "5",
                                              "3", "\"B\"", "#TRUE#", "#TRUE#", "13"}));
}

TEST(ProgressFileFormatTest, RoundTripKeepsEveryValueToFifteenDigits) {
    const GameState s = SampleMatch();
    const ProgressRecord written = TakeProgress(s);
    const ProgressReadResult read = ReadProgressText(*WriteProgressText(written));
    ASSERT_TRUE(read.record.has_value()) << read.error.line << ": " << read.error.reason;
    const ProgressRecord& r = *read.record;
    EXPECT_EQ(r.PlayerAName, s.PlayerAName);
    EXPECT_EQ(r.PlayerBName, s.PlayerBName);
    EXPECT_EQ(r.BallSpriteX, s.BallSpriteX);
    EXPECT_EQ(r.BallSpriteY, s.BallSpriteY);
    EXPECT_EQ(r.RoundScoresA, s.RoundScoresA);
    EXPECT_EQ(r.RoundScoresB, s.RoundScoresB);
    EXPECT_EQ(r.ScoreA, s.ScoreA);
    EXPECT_EQ(r.ScoreB, s.ScoreB);
    EXPECT_EQ(r.RoundNo, s.RoundNo);
    EXPECT_EQ(r.Shooter, s.Shooter);
    EXPECT_EQ(r.CueInHand, s.CueInHand);
    EXPECT_EQ(r.PottedThisShot, s.PottedThisShot);
    EXPECT_EQ(r.PottedCount, s.PottedCount);
    // Compares the fifteen digits written and also the size of the difference. The tolerance grows
    // with the value, so for 0 it is 0: a speed of exactly zero has to come back as zero.
    const auto same15 = [](double a, double b) {
        EXPECT_EQ(FormatDecimal(a), FormatDecimal(b));
        EXPECT_NEAR(a, b, std::abs(a) * 1e-14);
    };
    for (int i = 0; i < kBallCount; ++i) {
        same15(r.BallX[i], s.BallX[i]);
        same15(r.BallY[i], s.BallY[i]);
        same15(r.BallVX[i], s.BallVX[i]);
        same15(r.BallVY[i], s.BallVY[i]);
        same15(r.BallSpeed[i], s.BallSpeed[i]);
    }
    // A second store of the loaded match writes the same bytes.
    EXPECT_EQ(*WriteProgressText(r), *WriteProgressText(written));
}

TEST(ProgressFileFormatTest, HandWrittenFileReadsAndWritesBackByteForByte) {
    const std::string bytes = test::HandmadeProgressFile();
    const ProgressReadResult read = ReadProgressText(bytes);
    ASSERT_TRUE(read.record.has_value()) << read.error.line << ": " << read.error.reason;
    const ProgressRecord& r = *read.record;
    EXPECT_EQ(r.PlayerAName, "蓝色海豚");
    EXPECT_EQ(r.PlayerBName, "晨光灰鹦鹉");
    EXPECT_EQ(r.BallX[5], 310.5);
    EXPECT_EQ(r.BallVX[5], 1e-5);
    EXPECT_EQ(r.BallVY[5], -0.5);
    EXPECT_EQ(r.BallSpeed[5], 0.5);
    EXPECT_EQ(r.BallX[0], -10000);
    // 182 is 26 * 7, the last of the eight columns, so the upper end of the range is accepted.
    EXPECT_EQ(r.BallSpriteX[2], 182);
    EXPECT_EQ(r.Shooter, "B");
    EXPECT_TRUE(r.CueInHand);
    EXPECT_EQ(r.PottedCount, 13);
    // The file was not made by the writer, so equal bytes show that the two agree on form as well
    // as on values.
    EXPECT_EQ(*WriteProgressText(r), bytes);
}

TEST(ProgressFileFormatTest, ToleratesLineFeedsBlanksAndTrailingEmptyLines) {
    std::vector<std::string> lines = SplitCrLf(test::HandmadeProgressFile());
    // A blank before and a tab after each value, and a line feed without CR, are all taken as
    // harmless. The names are quoted, so blanks around them are not part of the name.
    std::string lf;
    for (const std::string& line : lines)
        lf += " " + line + "\t\n";
    EXPECT_TRUE(ReadProgressText(lf + "\r\n\n").record.has_value());
    // The last line may lack its line end.
    const std::string crlf = JoinCrLf(lines);
    // Drops just the final CR LF and keeps the last value whole.
    EXPECT_TRUE(ReadProgressText(crlf.substr(0, crlf.size() - 2)).record.has_value());
}

TEST(ProgressFileFormatTest, RefusesEveryTruncation) {
    const std::string bytes = test::HandmadeProgressFile();
    EXPECT_FALSE(ReadProgressText("").record.has_value());
    size_t lineStart = 0;
    for (int kept = 0; kept < kProgressLineCount; ++kept) {
        const ProgressReadResult cut = ReadProgressText(bytes.substr(0, lineStart));
        EXPECT_FALSE(cut.record.has_value()) << kept << " lines";
        EXPECT_EQ(cut.error.line, kept + 1);
        // One byte into the next line is still short of 131 values, except
        // in the last line, and never a text or truth value.
        if (kept < kProgressLineCount - 1) {
            // The last line is left out because its first byte, the 1 of 13, is a valid count by
            // itself.
            EXPECT_FALSE(ReadProgressText(bytes.substr(0, lineStart + 1)).record.has_value()) << kept;
        }
        lineStart = bytes.find("\r\n", lineStart) + 2;
    }
    // After 131 steps the offset has reached the end, so the loop really tried a cut at each line
    // of the file.
    EXPECT_EQ(lineStart, bytes.size());
}

TEST(ProgressFileFormatTest, RefusesWrongFormsAndValuesOutOfRange) {
    const std::vector<std::string> good = SplitCrLf(test::HandmadeProgressFile());
    // Limits are tried at the first value past them: the sheet ends at row 130 and column 182, so
    // 156 and 208 fail; rounds run from 1 to 5, so 0 and 6 do.
    const struct {
        int line; // 1-based
        std::string value;
    } cases[] = {
        {1, "蓝色海豚"},      // no quotes
        {1, "\"a\"b\""},      // a quote inside
        {1, "\"\x81\x20\""},  // invalid GBK
        {1, "\"\xFF\xFF\""},  // invalid GBK
        {2, "12"},            // a number where a text belongs
        {3, "\"0\""},         // a text where a number belongs
        {3, "13"},            // sprite row off the grid
        {3, "156"},           // below the sheet
        {3, "-26"},           //
        {4, "208"},           // right of the sheet
        {4, ".5"},            // not a whole number
        {4, "1E+01"},         //
        {5, "abc"},           // BallX
        {5, "1E+400"},        //
        {6, "nan"},           //
        {7, "inf"},           // BallVX
        {9, ""},              // BallSpeed missing
        {9, "#TRUE#"},        //
        {115, "16"},          // RoundScoresA[0]
        {116, "-1"},          // RoundScoresB[0]
        {125, "99999"},       // ScoreA
        {126, "\"3\""},       // ScoreB
        {127, "0"},           // RoundNo
        {127, "6"},           //
        {128, "\"C\""},       // Shooter
        {128, "\"\""},        //
        {128, "A"},           //
        {129, "#MAYBE#"},     // CueInHand
        {129, "1"},           //
        {130, "\"#FALSE#\""}, // PottedThisShot
        {131, "16"},          // PottedCount
        {131, "1 3"},         //
    };
    for (const auto& c : cases) {
        // A fresh copy for each case, so just one line is wrong at a time and the reported line
        // can only be that one.
        std::vector<std::string> lines = good;
        lines[static_cast<size_t>(c.line - 1)] = c.value;
        const ProgressReadResult read = ReadProgressText(JoinCrLf(lines));
        EXPECT_FALSE(read.record.has_value()) << "line " << c.line << ": " << c.value;
        EXPECT_EQ(read.error.line, c.line) << c.value;
    }
    // A value more than the table holds.
    std::vector<std::string> longer = good;
    // All 131 values are good, so the complaint falls on the first line too many.
    longer.push_back("0");
    EXPECT_EQ(ReadProgressText(JoinCrLf(longer)).error.line, 132);
}

TEST(ProgressFileFormatTest, NamesThatCannotBeReadBackAreNotWritten) {
    ProgressRecord r = TakeProgress(SampleMatch());
    // A quote or a line break would end the text early when read back, and GBK has no code for the
    // emoji. The writer gives no text at all instead of one the reader would refuse.
    for (const char* name : {"a\"b", "a\r\nb", "😀"}) {
        ProgressRecord bad = r;
        bad.PlayerBName = name;
        EXPECT_FALSE(WriteProgressText(bad).has_value()) << name;
    }
    ProgressRecord infinite = r;
    // The reader refuses inf, so a match holding it must not be written either.
    infinite.BallVX[3] = INFINITY;
    EXPECT_FALSE(WriteProgressText(infinite).has_value());
}

TEST(ProgressFileWriteTest, ReplacesWholeFileOrLeavesTheOldOne) {
    test::TempProgramFolder folder;
    const std::filesystem::path file = ScoreFolder() / "match.Gsv";
    test::WriteBytes(file, "old");
    ASSERT_EQ(ReplaceProgressFile(file, "new content"), FileOutcome::Done);
    EXPECT_EQ(test::ReadBytes(file), "new content");
    // A folder in the way cannot be replaced: the failure leaves it and no
    // stray temporary file behind.
    const std::filesystem::path blocked = ScoreFolder() / "blocked.Gsv";
    std::filesystem::create_directory(blocked);
    // With a file inside, the folder cannot be replaced, and this content shows that the failed
    // attempt did not touch it.
    test::WriteBytes(blocked / "inside", "kept");
    EXPECT_EQ(ReplaceProgressFile(blocked, "new"), FileOutcome::Failed);
    EXPECT_EQ(test::ReadBytes(blocked / "inside"), "kept");
    int entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(ScoreFolder()))
        ++entries;
    // match.Gsv and blocked.Gsv. A temporary file left by either store would make it 3.
    EXPECT_EQ(entries, 2);
    // A missing folder has an outcome of its own, different from the folder in the way above.
    EXPECT_EQ(ReplaceProgressFile(folder.Path() / "missing" / "x.Gsv", "new"), FileOutcome::NotFound);
}

TEST(ProgressFileWriteTest, ReadsAtMostTheLimit) {
    test::TempProgramFolder folder;
    const std::filesystem::path file = ScoreFolder() / "big.Gsv";
    test::WriteBytes(file, std::string(kProgressFileMaxBytes * 2, '0'));
    std::string bytes;
    ASSERT_EQ(LoadProgressBytes(file, bytes), FileOutcome::Done);
    // One byte more than the limit is kept. That byte tells the reader that the file was too long;
    // cut at exactly the limit, it would look like one that fits.
    EXPECT_EQ(bytes.size(), kProgressFileMaxBytes + 1);
    EXPECT_FALSE(ReadProgressText(bytes).record.has_value());
    EXPECT_EQ(LoadProgressBytes(ScoreFolder() / "none.Gsv", bytes), FileOutcome::NotFound);
    // The path exists but is a folder, so the outcome is Failed and not NotFound.
    EXPECT_EQ(LoadProgressBytes(ScoreFolder(), bytes), FileOutcome::Failed);
}

TEST(ProgressFileWriteTest, AFileOverTheLimitIsRefusedEvenWhenItStartsWithAMatch) {
    test::TempProgramFolder folder;
    const std::filesystem::path file = ScoreFolder() / "padded.Gsv";
    // A good match padded with blank lines to exactly the limit still loads.
    std::string padded = test::HandmadeProgressFile();
    const int matchLines = kProgressLineCount;
    // Line ends take two bytes, so the loop may stop one short of the limit; the resize then fills
    // that place with a blank.
    while (padded.size() + 2 <= kProgressFileMaxBytes)
        padded += "\r\n";
    padded.resize(kProgressFileMaxBytes, ' ');
    const int paddedLines = static_cast<int>(std::count(padded.begin(), padded.end(), '\n'));
    // Makes sure that there was room for padding, otherwise the case would test nothing beyond a
    // plain match.
    ASSERT_GT(paddedLines, matchLines);
    test::WriteBytes(file, padded);
    std::string bytes;
    ASSERT_EQ(LoadProgressBytes(file, bytes), FileOutcome::Done);
    EXPECT_TRUE(ReadProgressText(bytes).record.has_value());
    // Anything past the limit, blank or not, makes it no progress file: it is
    // refused at the line where it goes over.
    for (const std::string& tail : {std::string("\r\n"), "\r\n" + std::string(6 * 1024, 'x')}) {
        test::WriteBytes(file, padded + tail);
        ASSERT_EQ(LoadProgressBytes(file, bytes), FileOutcome::Done);
        const ProgressReadResult read = ReadProgressText(bytes);
        EXPECT_FALSE(read.record.has_value());
        // The padded text is full to the last byte, so the first byte too many lies behind its
        // last line feed, on the line after those counted.
        EXPECT_EQ(read.error.line, paddedLines + 1);
        // The same text without the cut made by LoadProgressBytes: the reader keeps the limit by
        // itself.
        EXPECT_FALSE(ReadProgressText(padded + tail).record.has_value());
    }
}

TEST(ProgressFileWriteTest, ReadsOnlyRegularFilesAndNeverWaitsForOne) {
    test::TempProgramFolder folder;
    // A FIFO held open for writing: reading it would wait for ever.
    const std::filesystem::path fifo = ScoreFolder() / "fifo.Gsv";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // Opened for reading and writing, which on Linux does not wait for a partner. While it is open
    // the pipe has a writer, so a reader would not meet an end of file.
    const int writer = open(fifo.c_str(), O_RDWR | O_NONBLOCK);
    ASSERT_GE(writer, 0);
    const std::string good = test::HandmadeProgressFile();
    // The pipe holds a complete match, so the refusal must come from the kind of file and not from
    // what is in it.
    ASSERT_EQ(write(writer, good.data(), good.size()), static_cast<ssize_t>(good.size()));
    std::string bytes;
    EXPECT_EQ(LoadProgressBytes(fifo, bytes), FileOutcome::Failed);
    close(writer);
    // A device that never ends.
    const std::filesystem::path zero = ScoreFolder() / "zero.Gsv";
    // The link itself is harmless; what it leads to decides. A check of the link alone would let
    // the endless device through.
    std::filesystem::create_symlink("/dev/zero", zero);
    EXPECT_EQ(LoadProgressBytes(zero, bytes), FileOutcome::Failed);
    // A link to a regular file is read through.
    test::WriteBytes(ScoreFolder() / "real.Gsv", good);
    std::filesystem::create_symlink(ScoreFolder() / "real.Gsv", ScoreFolder() / "link.Gsv");
    ASSERT_EQ(LoadProgressBytes(ScoreFolder() / "link.Gsv", bytes), FileOutcome::Done);
    EXPECT_EQ(bytes, good);
}

} // namespace
} // namespace pool

namespace pool {
namespace {

// Stale temporary files of a killed store go at start-up and at the next
// store; a file some running copy is still writing (it holds the lock), a
// fresh one, and anything not of our naming stay.
class StaleStoreFiles : public ::testing::Test {
  protected:
    std::filesystem::path Make(const std::string& name, int ageSeconds) {
        const std::filesystem::path path = ScoreFolder() / name;
        test::WriteBytes(path, "half a match");
        // Access and change times are both set back, and only after the write, which would have
        // made the file fresh again.
        const timespec times[2] = {{time(nullptr) - ageSeconds, 0}, {time(nullptr) - ageSeconds, 0}};
        utimensat(AT_FDCWD, path.c_str(), times, 0);
        return path;
    }
    test::TempProgramFolder folder;
};

TEST_F(StaleStoreFiles, OnlyOldUnlockedFilesOfOurNamingGo) {
    const auto stale = Make(".~周末.Gsv.4242-0.tmp", 3600);
    // Exactly as old as the limit, which already counts as stale.
    const auto stale2 = Make(".~a.b.Gsv.17-99.tmp", kStaleStoreSeconds);
    const auto fresh = Make(".~new.Gsv.4243-0.tmp", 2);
    const auto busy = Make(".~busy.Gsv.4244-1.tmp", 3600);
    // Each name misses the form in one place, such as a number that is not one or the wrong
    // ending, and all are an hour old, so age does not protect them.
    const std::vector<std::filesystem::path> others = {
        Make("match.Gsv", 3600),       Make(".~notes.tmp", 3600),     Make(".~a.Gsv.12-0.tmp.bak", 3600),
        Make(".~a.Gsv.x-0.tmp", 3600), Make(".~.Gsv.1-0.tmp", 3600),  Make("~a.Gsv.1-0.tmp", 3600),
        Make(".~a.Gsv.1-.tmp", 3600),  Make(".~a.Txt.1-0.tmp", 3600),
    };
    // The name has the right form, but it belongs to a folder, and the clean-up removes files
    // only.
    std::filesystem::create_directory(ScoreFolder() / ".~dir.Gsv.1-0.tmp");
    // A running copy of the game writing `busy` holds its lock.
    const int writer = open(busy.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    ASSERT_EQ(flock(writer, LOCK_EX | LOCK_NB), 0);

    // The two stale files. The busy one is old enough but locked, the fresh one unlocked but too
    // young.
    EXPECT_EQ(RemoveStaleStoreFiles(ScoreFolder()), 2);
    EXPECT_FALSE(std::filesystem::exists(stale));
    EXPECT_FALSE(std::filesystem::exists(stale2));
    EXPECT_TRUE(std::filesystem::exists(fresh));
    EXPECT_TRUE(std::filesystem::exists(busy));
    for (const auto& other : others)
        EXPECT_TRUE(std::filesystem::exists(other)) << other;
    EXPECT_TRUE(std::filesystem::is_directory(ScoreFolder() / ".~dir.Gsv.1-0.tmp"));

    // Once the writer has gone, the next store takes its leftover with it.
    close(writer);
    // Closing the descriptor released the lock, and the file still has its old time, so the
    // clean-up that comes with a store now takes it.
    ASSERT_EQ(ReplaceProgressFile(ScoreFolder() / "next.Gsv", "stored"), FileOutcome::Done);
    EXPECT_FALSE(std::filesystem::exists(busy));
    EXPECT_TRUE(std::filesystem::exists(fresh));
    EXPECT_EQ(test::ReadBytes(ScoreFolder() / "next.Gsv"), "stored");
    // The store itself leaves no temporary file.
    int temporaries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(ScoreFolder()))
        temporaries += IsStoreTemporaryName(entry.path().filename().string());
    // Names alone are counted here, so the folder made above is included. A temporary file of the
    // store just done would make it 3.
    EXPECT_EQ(temporaries, 2); // `fresh` and the directory
    // A folder that does not exist is no error: nothing was removed.
    EXPECT_EQ(RemoveStaleStoreFiles(folder.Path() / "missing"), 0);
}

TEST(StoreTemporaryNames, AreTheNamesTheStoreMakes) {
    EXPECT_TRUE(IsStoreTemporaryName(".~周末.Gsv.123-0.tmp"));
    EXPECT_TRUE(IsStoreTemporaryName(".~x.Gsv.1-99.tmp"));
    // Near misses: a number or the dash is absent, there is one too many, the case of the ending
    // differs, or something stands behind .tmp. The clean-up relies on this test of the name, so
    // being lenient here would cost players their own files.
    for (const char* other : {"x.Gsv", ".~x.Gsv.tmp", ".~x.Gsv.1.tmp", ".~x.Gsv.-1.tmp", ".~x.Gsv.1-2.tmpx",
                              ".x.Gsv.1-2.tmp", ".~x.gsv.1-2.tmp", ".~x.Gsv.1-2-3.tmp", ""})
        EXPECT_FALSE(IsStoreTemporaryName(other)) << other;
}

} // namespace
} // namespace pool
