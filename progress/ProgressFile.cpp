/*
 * Turns a match record into 131 lines of text and back, and replaces the files on disk. To store,
 * TakeProgress copies the game state into a record, WriteProgressText makes the lines, and a
 * Replace function puts them in place by way of a temporary file. To load, LoadProgressBytes
 * fetches the bytes, ReadProgressText checks them line by line and CommitProgress copies the
 * record back. Writer and reader share no list of fields, so their order must be kept equal by
 * hand. The first fault ends a read, and no record comes with it.
 */
#include "progress/ProgressFile.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <string_view>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/Files.h"

namespace pool {

namespace {

// The reader accepts these two words only in this exact form, capitals included.
constexpr std::string_view kTrue = "#TRUE#";
constexpr std::string_view kFalse = "#FALSE#";
constexpr std::string_view kLineEnd = "\r\n";

// Sprite sheet: 8 frames of 26 pixels across, 6 colour rows down.
constexpr int kSpriteCell = 26;
// The largest offset is that of the last cell: 208 - 26 = 182 for the eighth frame, and 156 - 26 =
// 130 for the sixth row.
constexpr int kSpriteFrameMax = 208 - kSpriteCell;
constexpr int kSpriteRowMax = 156 - kSpriteCell;
// The reader's upper limit for scores and for the count of potted balls.
constexpr int kMaxBalls = 15;
constexpr int kLastRound = 5;

// Compares plain ASCII, so neither the locale nor a negative char from a GBK byte matters.
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Blanks and tabs around a value are forgiven on reading; those inside the quotes of a name stay.
std::string_view TrimBlanks(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

// The power of ten of a decimal's first significant digit, plus one: 1 for
// "5", 3 for "123.4", 0 for ".5", -1 for ".05", 400 for "1E+399". The text
// has the form ParseDecimal checked and at least one digit that is not zero;
// the count saturates far beyond the range of a double.
int64_t DecimalMagnitude(std::string_view text) {
    // The cap of 2^40 lies far beyond the exponent of a double, yet ten times as much still fits
    // into 64 bits, which the exponent loop below needs.
    constexpr int64_t kFar = int64_t{1} << 40;
    size_t i = text.starts_with('-') ? 1 : 0;
    int64_t magnitude = 0;
    bool significant = false;
    // Leading zeros do not count: 007 gives 1.
    for (; i < text.size() && IsDigit(text[i]); ++i) {
        significant = significant || text[i] != '0';
        if (significant)
            magnitude = std::min(magnitude + 1, kFar);
    }
    // Zeros after the point count downwards only while no significant digit has been seen. For
    // 0.0012E5 the count goes from 0 to -2, and the exponent brings it to 3, as 120 has three
    // digits.
    if (i < text.size() && text[i] == '.')
        for (++i; i < text.size() && IsDigit(text[i]) && !significant; ++i) {
            significant = text[i] != '0';
            if (!significant)
                magnitude = std::max(magnitude - 1, -kFar);
        }
    // Further digits do not change the magnitude; they are passed over to reach the exponent.
    while (i < text.size() && IsDigit(text[i]))
        ++i;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        const bool negative = text[i] == '-';
        if (text[i] == '-' || text[i] == '+')
            ++i;
        int64_t exponent = 0;
        // Capped at each step, so an exponent of a hundred digits cannot overflow.
        for (; i < text.size(); ++i)
            exponent = std::min(exponent * 10 + (text[i] - '0'), kFar);
        magnitude += negative ? -exponent : exponent;
    }
    return magnitude;
}

// A name can be written when it has no double quote (which would end it
// early on reading) and no line break, and every character exists in GBK.
std::optional<std::string> QuotedGbk(const std::string& utf8) {
    if (utf8.find_first_of("\"\r\n") != std::string::npos)
        return std::nullopt;
    std::optional<std::string> gbk = Utf8ToGbk(utf8);
    if (!gbk)
        return std::nullopt;
    return "\"" + *gbk + "\"";
}

// Takes the values line by line and remembers the first fault.
class ValueReader {
  public:
    // Keeps a view, not a copy, so the bytes must outlive the reader.
    explicit ValueReader(std::string_view bytes) : rest_(bytes) {}

    // A fault is recognised by its reason, so each one has to carry a text that is not empty.
    bool Failed() const { return !error_.reason.empty(); }
    const ProgressError& Error() const { return error_; }

    std::optional<std::string> Text() {
        const std::optional<std::string_view> line = Next();
        if (!line)
            return std::nullopt;
        const std::string_view v = TrimBlanks(*line);
        // The length test keeps a lone double quote from serving as both ends. Two quotes with
        // nothing between them are an empty text and pass.
        if (v.size() < 2 || v.front() != '"' || v.back() != '"')
            return Fail("a text in double quotes was expected");
        const std::string_view inner = v.substr(1, v.size() - 2);
        // GBK trail bytes are never below 0x40, so these bytes are always
        // characters of their own.
        if (inner.find_first_of("\"\r") != std::string_view::npos)
            return Fail("the text has a stray double quote or line break");
        std::optional<std::string> utf8 = GbkToUtf8(inner);
        if (!utf8)
            return Fail("the text is not valid GBK");
        return utf8;
    }

    std::optional<int16_t> Integer(int low, int high) {
        const std::optional<std::string_view> line = Next();
        if (!line)
            return std::nullopt;
        const std::string_view v = TrimBlanks(*line);
        int value = 0;
        const char* end = v.data() + v.size();
        // from_chars takes no leading plus and stops at the first character that does not fit.
        // Comparing ptr with end therefore refuses 12x and 1.5.
        const auto [ptr, ec] = std::from_chars(v.data(), end, value);
        if (v.empty() || ec != std::errc() || ptr != end)
            return Fail("a whole number was expected");
        if (value < low || value > high)
            return Fail("the number " + std::string(v) + " is outside " + std::to_string(low) + " to " +
                        std::to_string(high));
        // The limits used by the callers all fit into 16 bits, so the cast loses nothing.
        return static_cast<int16_t>(value);
    }

    std::optional<int16_t> SpriteOffset(int high) {
        const std::optional<int16_t> value = Integer(0, high);
        // An empty value already has its fault noted by Integer. Otherwise 52 passes as two cells,
        // and 30 is refused because 4 is left over.
        if (value && *value % kSpriteCell != 0)
            return Fail("the sprite offset is not on the 26-pixel grid");
        return value;
    }

    std::optional<double> Decimal() {
        const std::optional<std::string_view> line = Next();
        if (!line)
            return std::nullopt;
        const std::optional<double> value = ParseDecimal(TrimBlanks(*line));
        if (!value)
            return Fail("a finite decimal number was expected");
        return value;
    }

    std::optional<bool> Truth() {
        const std::optional<std::string_view> line = Next();
        if (!line)
            return std::nullopt;
        const std::string_view v = TrimBlanks(*line);
        if (v == kTrue)
            return true;
        if (v == kFalse)
            return false;
        return Fail("#TRUE# or #FALSE# was expected");
    }

    // After the last value only blank lines may follow.
    void ExpectEnd() {
        if (Failed())
            return;
        for (char c : rest_)
            if (c != '\r' && c != '\n' && c != ' ' && c != '\t') {
                error_ = {line_ + 1, "more than 131 values"};
                return;
            }
    }

  private:
    std::optional<std::string_view> Next() {
        // Once a fault is noted no further line is taken. Callers may therefore read on without
        // testing each value, and the first fault is the one that stays.
        if (Failed())
            return std::nullopt;
        ++line_;
        // A line break at the very end leaves an empty rest, which is no further line. An empty
        // line in the middle is handed out as it is, and each of the value methods refuses it.
        if (rest_.empty()) {
            error_ = {line_, "the file ends before this line"};
            return std::nullopt;
        }
        const size_t lf = rest_.find('\n');
        // The last line may lack its line break: find then gives npos and substr takes all that is
        // left.
        std::string_view line = rest_.substr(0, lf);
        rest_ = lf == std::string_view::npos ? std::string_view{} : rest_.substr(lf + 1);
        // Lines ending in CR LF and in a lone LF are both read.
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        return line;
    }

    // Returning nullopt_t lets one return statement note the fault and give the empty result,
    // whichever optional the method returns.
    std::nullopt_t Fail(std::string reason) {
        error_ = {line_, std::move(reason)};
        return std::nullopt;
    }

    std::string_view rest_;
    // The number of the line last taken, counted from 1.
    int line_ = 0;
    ProgressError error_;
};

} // namespace

// Takes only what the 131 lines hold. A field added here also needs its place in CommitProgress,
// WriteProgressText and ReadProgressText.
ProgressRecord TakeProgress(const GameState& s) {
    ProgressRecord r;
    r.PlayerAName = s.PlayerAName;
    r.PlayerBName = s.PlayerBName;
    r.BallSpriteY = s.BallSpriteY;
    r.BallSpriteX = s.BallSpriteX;
    r.BallX = s.BallX;
    r.BallY = s.BallY;
    r.BallVX = s.BallVX;
    r.BallVY = s.BallVY;
    r.BallSpeed = s.BallSpeed;
    r.RoundScoresA = s.RoundScoresA;
    r.RoundScoresB = s.RoundScoresB;
    r.ScoreA = s.ScoreA;
    r.ScoreB = s.ScoreB;
    r.RoundNo = s.RoundNo;
    r.Shooter = s.Shooter;
    r.CueInHand = s.CueInHand;
    r.PottedThisShot = s.PottedThisShot;
    r.PottedCount = s.PottedCount;
    return r;
}

// Checks nothing itself: it relies on a record that has passed the reader. State outside the
// record is left alone.
void CommitProgress(const ProgressRecord& r, GameState& s) {
    s.PlayerAName = r.PlayerAName;
    s.PlayerBName = r.PlayerBName;
    s.BallSpriteY = r.BallSpriteY;
    s.BallSpriteX = r.BallSpriteX;
    s.BallX = r.BallX;
    s.BallY = r.BallY;
    s.BallVX = r.BallVX;
    s.BallVY = r.BallVY;
    s.BallSpeed = r.BallSpeed;
    s.RoundScoresA = r.RoundScoresA;
    s.RoundScoresB = r.RoundScoresB;
    s.ScoreA = r.ScoreA;
    s.ScoreB = r.ScoreB;
    s.RoundNo = r.RoundNo;
    s.Shooter = r.Shooter;
    s.CueInHand = r.CueInHand;
    s.PottedThisShot = r.PottedThisShot;
    s.PottedCount = r.PottedCount;
}

std::string FormatDecimal(double value) {
    // Negative zero becomes a plain 0 too. So does a value that is not finite, which is why
    // WriteProgressText tests the value as well as the text.
    if (value == 0 || !std::isfinite(value))
        return "0";
    // d.dddddddddddddde±XX: the value rounded to 15 significant digits.
    char buffer[64];
    // One digit before the point and 14 after it make up the 15. Even with sign and exponent the
    // text is far shorter than the buffer.
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, 14);
    const std::string_view sci(buffer, static_cast<size_t>(result.ptr - buffer));
    const bool negative = sci.front() == '-';
    const size_t e = sci.find('e');
    std::string digits;
    for (char c : sci.substr(0, e))
        if (IsDigit(c))
            digits += c;
    int exponent = 0;
    std::string_view expText = sci.substr(e + 1);
    // from_chars does not accept a plus sign.
    if (expText.front() == '+')
        expText.remove_prefix(1);
    std::from_chars(expText.data(), expText.data() + expText.size(), exponent);
    // For 100 this leaves the single digit 1, with the exponent 2 to tell its size.
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();

    std::string out = negative ? "-" : "";
    // Very small and very large values keep an exponent of at least two digits: 1.5e-7 becomes
    // 1.5E-07, and 1e15 becomes 1E+15.
    if (exponent < -4 || exponent > 14) {
        out += digits[0];
        if (digits.size() > 1)
            out += "." + digits.substr(1);
        out += exponent < 0 ? "E-" : "E+";
        const std::string magnitude = std::to_string(std::abs(exponent));
        out += (magnitude.size() < 2 ? "0" : "") + magnitude;
    } else if (exponent < 0) {
        // No zero is written before the point. 0.00012 has the digits 12 and the exponent -4, so
        // three zeros follow the point: .00012.
        out += "." + std::string(static_cast<size_t>(-exponent - 1), '0') + digits;
    } else {
        // The exponent 2 means three digits before the point: 1234 becomes 123.4, while the single
        // digit of 100 is filled up with two zeros.
        const size_t whole = static_cast<size_t>(exponent) + 1;
        if (digits.size() <= whole) {
            out += digits + std::string(whole - digits.size(), '0');
        } else {
            out += digits.substr(0, whole) + "." + digits.substr(whole);
        }
    }
    return out;
}

std::optional<double> ParseDecimal(std::string_view text) {
    // -?(digits[.digits] | .digits)([eE][+-]?digits)?
    size_t i = 0;
    // The form is checked by hand first because from_chars alone would also take words such as inf
    // and nan. A leading plus or a blank is refused.
    if (i < text.size() && text[i] == '-')
        ++i;
    size_t mantissaDigits = 0;
    while (i < text.size() && IsDigit(text[i]))
        ++i, ++mantissaDigits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && IsDigit(text[i]))
            ++i, ++mantissaDigits;
    }
    // A digit on one side of the point is enough; a lone point or minus is no number.
    if (mantissaDigits == 0)
        return std::nullopt;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            ++i;
        size_t exponentDigits = 0;
        while (i < text.size() && IsDigit(text[i]))
            ++i, ++exponentDigits;
        // Without this test from_chars would take 1E as 1 and stop before the E.
        if (exponentDigits == 0)
            return std::nullopt;
    }
    if (i != text.size())
        return std::nullopt;
    double value = 0;
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars does not say at which end the range was left, so the magnitude decides: 1E-400
    // has -399 and reads as 0, 1E+399 has 400 and is refused. Comparing with 0 is enough, as
    // values near 1 are never out of range.
    if (ec == std::errc::result_out_of_range) {
        // Too small for a double reads as zero; too large is no position or speed.
        if (DecimalMagnitude(text) <= 0)
            return 0.0;
        return std::nullopt;
    }
    if (ec != std::errc() || ptr != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<std::string> WriteProgressText(const ProgressRecord& r) {
    const std::optional<std::string> nameA = QuotedGbk(r.PlayerAName);
    const std::optional<std::string> nameB = QuotedGbk(r.PlayerBName);
    const std::optional<std::string> shooter = QuotedGbk(r.Shooter);
    // The shooter is written as a quoted text like the names and has to meet the same conditions.
    if (!nameA || !nameB || !shooter)
        return std::nullopt;
    std::string out;
    bool numbersSound = true;
    const auto line = [&out](std::string_view value) {
        out += value;
        out += kLineEnd;
    };
    const auto decimal = [&](double value) {
        // The text is parsed back because rounding to 15 digits can lift the very largest doubles
        // out of range.
        const std::string text = FormatDecimal(value);
        numbersSound = numbersSound && ParseDecimal(text).has_value() && std::isfinite(value);
        line(text);
    };
    line(*nameA);
    line(*nameB);
    for (int i = 0; i < kBallCount; ++i) {
        // The row offset comes before the frame offset; the reader takes them in the same order.
        line(std::to_string(r.BallSpriteY[i]));
        line(std::to_string(r.BallSpriteX[i]));
        decimal(r.BallX[i]);
        decimal(r.BallY[i]);
        decimal(r.BallVX[i]);
        decimal(r.BallVY[i]);
        decimal(r.BallSpeed[i]);
    }
    for (int k = 0; k < kRoundCount; ++k) {
        line(std::to_string(r.RoundScoresA[k]));
        line(std::to_string(r.RoundScoresB[k]));
    }
    line(std::to_string(r.ScoreA));
    line(std::to_string(r.ScoreB));
    line(std::to_string(r.RoundNo));
    line(*shooter);
    line(r.CueInHand ? kTrue : kFalse);
    line(r.PottedThisShot ? kTrue : kFalse);
    line(std::to_string(r.PottedCount));
    // An unsound number is only noted while the lines are made; here the finished text is dropped.
    if (!numbersSound)
        return std::nullopt;
    return out;
}

ProgressReadResult ReadProgressText(std::string_view bytes) {
    if (bytes.size() > kProgressFileMaxBytes) {
        // Refused at the line that holds the first byte past the limit.
        const std::string_view within = bytes.substr(0, kProgressFileMaxBytes);
        const auto line = static_cast<int>(std::count(within.begin(), within.end(), '\n')) + 1;
        return {std::nullopt, {line, "the file is larger than 64 KiB"}};
    }
    ValueReader in(bytes);
    ProgressRecord r;
    // An empty value leaves the target as it was. The half-filled record never gets out, because
    // Failed is asked before the record is returned.
    const auto take = [](auto&& value, auto& target) {
        if (value)
            target = *value;
    };
    // Each call takes the next line, so the order of these statements is the file format.
    take(in.Text(), r.PlayerAName);
    take(in.Text(), r.PlayerBName);
    for (int i = 0; i < kBallCount && !in.Failed(); ++i) {
        take(in.SpriteOffset(kSpriteRowMax), r.BallSpriteY[i]);
        take(in.SpriteOffset(kSpriteFrameMax), r.BallSpriteX[i]);
        take(in.Decimal(), r.BallX[i]);
        take(in.Decimal(), r.BallY[i]);
        take(in.Decimal(), r.BallVX[i]);
        take(in.Decimal(), r.BallVY[i]);
        take(in.Decimal(), r.BallSpeed[i]);
    }
    for (int k = 0; k < kRoundCount && !in.Failed(); ++k) {
        take(in.Integer(0, kMaxBalls), r.RoundScoresA[k]);
        take(in.Integer(0, kMaxBalls), r.RoundScoresB[k]);
    }
    take(in.Integer(0, kMaxBalls), r.ScoreA);
    take(in.Integer(0, kMaxBalls), r.ScoreB);
    take(in.Integer(1, kLastRound), r.RoundNo);
    const std::optional<std::string> shooter = in.Text();
    // There is a value here only if the 127 lines before it were read, so the fixed number 128 is
    // right. After an earlier fault the shooter is empty, and that fault is returned at the end.
    if (shooter && *shooter != "A" && *shooter != "B")
        return {std::nullopt, {128, "the shooter is neither \"A\" nor \"B\""}};
    take(shooter, r.Shooter);
    take(in.Truth(), r.CueInHand);
    take(in.Truth(), r.PottedThisShot);
    take(in.Integer(0, kMaxBalls), r.PottedCount);
    in.ExpectEnd();
    if (in.Failed())
        return {std::nullopt, in.Error()};
    return {r, {}};
}

FileOutcome LoadProgressBytes(const std::filesystem::path& file, std::string& bytes) {
    // Done means only that there are bytes to examine, not that they hold a match.
    switch (ReadRegularFile(file, kProgressFileMaxBytes, bytes)) {
    case FileRead::Done:
    case FileRead::TooLarge: // its first bytes are kept: the reader refuses it with its line
        return FileOutcome::Done;
    case FileRead::NotFound:
        return FileOutcome::NotFound;
    case FileRead::NotRegular:
    case FileRead::Failed:
        break;
    }
    return FileOutcome::Failed;
}

bool IsStoreTemporaryName(std::string_view name) {
    // ".~" + <progress name>.Gsv (or .Gsl, its shot log) + "." + <process> + "-" + <attempt> + ".tmp"
    constexpr std::string_view kStart = ".~", kEnd = ".tmp";
    // For .~Ball_Game.Gsv.4711-0.tmp the middle is Ball_Game.Gsv.4711-0. The marker is found at 9,
    // the numbers start at 14, and 4711 and 0 stand on either side of the dash. WriteBeside builds
    // these names, so both must change together.
    if (name.size() <= kStart.size() + kEnd.size() || !name.starts_with(kStart) || !name.ends_with(kEnd))
        return false;
    std::string_view middle = name.substr(kStart.size(), name.size() - kStart.size() - kEnd.size());
    size_t kind = std::string_view::npos;
    for (std::string_view k : {std::string_view(".Gsv."), std::string_view(".Gsl.")})
        kind = std::min(kind, middle.rfind(k) == std::string_view::npos ? kind : middle.rfind(k));
    // A marker at the very start would mean an empty progress name, which is not taken for a
    // leftover.
    if (kind == std::string_view::npos || kind == 0)
        return false;
    const std::string_view numbers = middle.substr(kind + 5);
    const size_t dash = numbers.find('-');
    const auto digits = [](std::string_view d) {
        return !d.empty() && d.size() <= 10 && d.find_first_not_of("0123456789") == std::string_view::npos;
    };
    return dash != std::string_view::npos && digits(numbers.substr(0, dash)) &&
           digits(numbers.substr(dash + 1));
}

int RemoveStaleStoreFiles(const std::filesystem::path& folder) {
    std::error_code error;
    std::filesystem::directory_iterator entries(folder, error);
    if (error)
        return 0;
    int removed = 0;
    const time_t now = time(nullptr);
    for (const std::filesystem::directory_entry& entry : entries) {
        const std::string name = entry.path().filename().string();
        if (!IsStoreTemporaryName(name))
            continue;
        // O_NOFOLLOW refuses a symbolic link, and O_NONBLOCK keeps the open from waiting on a
        // named pipe.
        const int fd = open(entry.path().c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        // fstat describes the file that was opened, whatever happens to its name. The tests below
        // run in order: a regular file, old enough, lock obtained, and only then the deletion,
        // with the lock still held.
        struct stat info {};
        // A copy of the game still writing holds the lock; the lock is ours
        // only once nobody does.
        if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && now - info.st_mtime >= kStaleStoreSeconds &&
            flock(fd, LOCK_EX | LOCK_NB) == 0 && unlink(entry.path().c_str()) == 0)
            ++removed;
        // Closing also gives up the lock, if it was obtained.
        close(fd);
    }
    return removed;
}

namespace {

// Writes the bytes to a fresh file beside `file` that never looks like a
// progress file, every byte on disk before it returns Done.
FileOutcome WriteBeside(const std::filesystem::path& file, std::string_view bytes,
                        std::filesystem::path& temporary) {
    // The temporary file goes into the same folder, because rename can only replace a file within
    // one file system.
    const std::filesystem::path folder = file.parent_path();
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error))
        return FileOutcome::NotFound;
    // Leftovers of broken stores are cleared at each store. When a pair is written, the first
    // finished temporary file is no longer locked at the second call; its recent time is what
    // keeps it.
    RemoveStaleStoreFiles(folder);
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temporary = folder / (".~" + file.filename().string() + "." + std::to_string(getpid()) + "-" +
                              std::to_string(attempt) + ".tmp");
        // O_EXCL creates a new file or fails, so nothing already there is overwritten. A name in
        // use leads to the next attempt number, up to 99; other errors end the search.
        fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            return errno == ENOENT ? FileOutcome::NotFound : FileOutcome::Failed;
    }
    if (fd < 0)
        return FileOutcome::Failed;
    // Locked while it is written. A cleaner takes only files older than a
    // store takes and that nobody holds locked; where files cannot be locked
    // it cannot lock them either, and leaves them alone.
    flock(fd, LOCK_EX | LOCK_NB);
    bool ok = true;
    size_t written = 0;
    // write may take only part of the bytes, so the loop goes on from where it stopped. An
    // interrupted call is repeated, and a result of 0 counts as a failure so that the loop cannot
    // run forever.
    while (ok && written < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        if (ok)
            written += static_cast<size_t>(n);
    }
    // The data must be on disk before the rename, or a power cut could leave the final name on an
    // incomplete file.
    ok = ok && fsync(fd) == 0;
    // close stands first so that it runs after a failure too; its own error also counts.
    ok = close(fd) == 0 && ok;
    if (!ok) {
        unlink(temporary.c_str());
        return FileOutcome::Failed;
    }
    return FileOutcome::Done;
}

// The renames live in the folder: sync it too, so that a power cut cannot
// undo a store. Some file systems refuse to sync a folder; the files are in
// place all the same.
void SyncFolder(const std::filesystem::path& folder) {
    const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        fsync(dir);
        close(dir);
    }
}

} // namespace

FileOutcome ReplaceProgressFile(const std::filesystem::path& file, std::string_view bytes) {
    std::filesystem::path temporary;
    // Until the rename the old progress file is untouched, so a failed write costs nothing but the
    // new store.
    const FileOutcome written = WriteBeside(file, bytes, temporary);
    if (written != FileOutcome::Done)
        return written;
    // rename swaps the file in one step: whoever opens the name gets the old file or the new one
    // whole.
    if (std::rename(temporary.c_str(), file.c_str()) != 0) {
        unlink(temporary.c_str());
        return FileOutcome::Failed;
    }
    SyncFolder(file.parent_path());
    return FileOutcome::Done;
}

FileOutcome ReplaceProgressFiles(const std::filesystem::path& file, std::string_view bytes,
                                 const std::filesystem::path& companionFile,
                                 const std::optional<std::string>& companionBytes) {
    std::filesystem::path temporary, companionTemporary;
    // Both temporary files are complete before either rename, so a full disk is noticed while the
    // old pair still stands.
    const FileOutcome written = WriteBeside(file, bytes, temporary);
    if (written != FileOutcome::Done)
        return written;
    if (companionBytes) {
        const FileOutcome companionWritten = WriteBeside(companionFile, *companionBytes, companionTemporary);
        if (companionWritten != FileOutcome::Done) {
            // The progress file's temporary copy is complete but must go as well, or it would stay
            // behind as a leftover.
            unlink(temporary.c_str());
            return companionWritten;
        }
    }
    // The last point where the store can fail as a whole: both old files are still there, and the
    // temporary ones are removed.
    if (std::rename(temporary.c_str(), file.c_str()) != 0) {
        unlink(temporary.c_str());
        if (companionBytes)
            unlink(companionTemporary.c_str());
        return FileOutcome::Failed;
    }
    // The progress file is in place. A companion that cannot follow it is
    // removed rather than left beside a file it does not belong to.
    if (!companionBytes || std::rename(companionTemporary.c_str(), companionFile.c_str()) != 0) {
        if (companionBytes)
            unlink(companionTemporary.c_str());
        // Also the way an outdated companion goes when there are no new bytes for it. A file that
        // was not there is no fault, and the store still counts as done.
        unlink(companionFile.c_str());
    }
    // One sync after both changes covers the pair, as the players dialog keeps both files in one
    // folder.
    SyncFolder(file.parent_path());
    return FileOutcome::Done;
}

} // namespace pool
