/*
 * Turns a match into the text of a stored match and back, choosing between the plain progress text
 * and a header of key=value lines followed by that text. Reading goes from the outside in: first
 * line and version, header values in a fixed order, rules that tie those values together, then the
 * progress text and the places of its balls. A single line cursor serves the whole header, so the
 * order of reads must match the order of writes. The first fault ends the reading with its line
 * number and leaves no record.
 */
#include "progress/MatchFile.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/Desk.h"

namespace pool {

namespace {

constexpr const char* kLineEnd = "\r\n";

// Nine-ball counts a player's fouls in a row up to the third, which ends the
// rack. Eight-ball keeps no count; earlier builds counted its fouls without a
// limit, and their matches load with the count they hold (that player's next
// stroke clears it).
constexpr int kMaxOldEightBallFouls = INT8_MAX;

// Balls whose corner lies within this of the table are on it; a dropped or
// unused ball is parked thousands of pixels away.
bool OnTable(const ProgressRecord& p, int ball) {
    // This band is wider than the table on the low side: a corner at x = -50 still counts as on
    // the table, so ReadMatchText goes on to refuse it instead of taking it for a parked ball.
    return std::fabs(p.BallX[ball]) < 2000 && std::fabs(p.BallY[ball]) < 2000;
}

// A ball on the table lies within the table's picture: a ball's corner from
// 0 to the picture's size less a ball, which holds every place the game puts
// a ball (the points game's cue ball in hand reaches the furthest).
bool XWithinTable(double x) {
    return x >= 0 && x <= kTableWidth - 26;
}
bool YWithinTable(double y) {
    return y >= 0 && y <= kTableHeight - 26;
}

// The line of a ball's x in the 131 lines; its y is on the next.
int BallXLine(int ball) {
    return 3 + 7 * ball + 2;
}

// One line after another, each without its CR LF (or LF).
class Lines {
  public:
    // Lines are handed out as views into these bytes, which must outlive both the reader and the
    // lines taken from it.
    explicit Lines(std::string_view bytes) : bytes_(bytes) {}
    // False at the end of the text.
    bool Next(std::string_view& line) {
        // A final line end does not start another, empty line: "a\n" gives one line.
        if (at_ >= bytes_.size())
            return false;
        const size_t end = bytes_.find('\n', at_);
        const size_t stop = end == std::string_view::npos ? bytes_.size() : end;
        line = bytes_.substr(at_, stop - at_);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        at_ = end == std::string_view::npos ? bytes_.size() : end + 1;
        // Counted only when a line was found, so after a failed Next the missing line is Number()
        // + 1.
        ++number_;
        return true;
    }
    int Number() const { return number_; }
    std::string_view Rest() const { return bytes_.substr(at_); }

  private:
    std::string_view bytes_;
    size_t at_ = 0;
    int number_ = 0;
};

// Errors stick: after the first one every further read returns at once without taking a line. That
// lets ReadMatchText read the whole header in a row and ask Failed() once at the end.
class HeaderReader {
  public:
    explicit HeaderReader(Lines& lines) : lines_(lines) {}

    bool Failed() const { return !error_.reason.empty(); }
    const ProgressError& Error() const { return error_; }

    // "key=" followed by whole numbers separated by single blanks, each in
    // [low, high].
    bool Numbers(std::string_view key, int count, int64_t low, int64_t high, int64_t* out) {
        std::string_view line;
        if (Failed())
            return false;
        if (!lines_.Next(line))
            return Fail(lines_.Number() + 1, "the file ends before " + std::string(key));
        // The size is tested before line[key.size()] is looked at. The '=' must follow the key
        // directly, so "racks=2 1" is not taken for the key "rack".
        if (line.substr(0, key.size()) != key || line.size() <= key.size() || line[key.size()] != '=')
            return Fail(lines_.Number(), std::string(key) + "= was expected");
        std::string_view rest = line.substr(key.size() + 1);
        for (int i = 0; i < count; ++i) {
            if (i > 0) {
                if (rest.empty() || rest.front() != ' ')
                    return Fail(lines_.Number(), std::to_string(count) + " numbers were expected");
                rest.remove_prefix(1);
            }
            const char* end = rest.data() + rest.size();
            size_t digits = 0;
            while (digits < rest.size() && rest[digits] >= '0' && rest[digits] <= '9')
                ++digits;
            // Ten digits hold the largest seed, 4294967295, and cannot overflow int64_t. Counting
            // digits first also refuses a minus sign, which from_chars would accept.
            if (digits == 0 || digits > 10)
                return Fail(lines_.Number(), "a whole number was expected");
            int64_t v = 0;
            const auto parsed = std::from_chars(rest.data(), rest.data() + digits, v);
            if (parsed.ec != std::errc() || v < low || v > high)
                return Fail(lines_.Number(),
                            "a number outside " + std::to_string(low) + " to " + std::to_string(high));
            // Values before a faulty one have already been stored, so out counts only when the
            // call returns true.
            out[i] = v;
            rest = std::string_view(parsed.ptr, static_cast<size_t>(end - parsed.ptr));
        }
        if (!rest.empty())
            return Fail(lines_.Number(), "more than " + std::to_string(count) + " values");
        return true;
    }
    int64_t Number(std::string_view key, int64_t low, int64_t high) {
        // A failed read gives 0, even where low is 1; the result means something only while
        // Failed() is false.
        int64_t v = 0;
        Numbers(key, 1, low, high, &v);
        return v;
    }
    bool Fail(int line, std::string reason) {
        // The first fault is kept, since it names the line where reading went wrong. The false
        // result lets a caller return the call itself.
        if (!Failed())
            error_ = {line, std::move(reason)};
        return false;
    }

  private:
    Lines& lines_;
    ProgressError error_;
};

// The line on which each value stands, for the consistency checks.
enum HeaderLine {
    kTableLine = 2,
    kGameLine,
    kRaceLine,
    kRacksLine,
    kRackLine,
    kSeedLine,
    kBreakLine,
    kBreakerLine,
    kGroupLine,
    kFoulsLine,
    kInHandLine,
    kPushLine,
};

} // namespace

MatchRulesRecord TakeMatchRules(const GameState& state) {
    return {state.Table, state.Game, state.Rules};
}

void CommitMatchRules(const MatchRulesRecord& record, GameState& state) {
    state.Table = record.table;
    state.Game = record.game;
    state.Rules = record.rules;
}

bool IsPlainProgressMatch(const MatchRulesRecord& record) {
    // Every field is compared with its default, so a points match with leftover rack values is not
    // plain.
    return record == MatchRulesRecord{};
}

std::optional<std::string> WriteMatchText(const ProgressRecord& progress, const MatchRulesRecord& m) {
    // The rules are not checked here: they must pass CheckMatchRules for ReadMatchText to accept
    // the text again. MatchOver has no line of its own and is not stored.
    std::optional<std::string> lines = WriteProgressText(progress);
    if (!lines || IsPlainProgressMatch(m))
        return lines;
    const RackRules& r = m.rules;
    std::string out;
    const auto line = [&out](const std::string& text) { out += text + kLineEnd; };
    line(std::string(kMatchFileHeader) + std::to_string(kMatchFileVersion));
    line("table=" + std::to_string(static_cast<int>(m.table)));
    line("game=" + std::to_string(static_cast<int>(m.game)));
    line("race=" + std::to_string(r.RaceTo));
    line("racks=" + std::to_string(r.RacksA) + " " + std::to_string(r.RacksB));
    line("rack=" + std::to_string(r.RackNo));
    line("seed=" + std::to_string(r.Seed));
    line(std::string("break=") + (r.BreakShot ? "1" : "0"));
    line(std::string("breaker=") + (r.BrokeA ? "A" : "B"));
    line("group=" + std::to_string(static_cast<int>(r.GroupA)));
    line("fouls=" + std::to_string(r.FoulsA) + " " + std::to_string(r.FoulsB));
    line("inhand=" + std::to_string(static_cast<int>(r.InHand)));
    line("push=" + std::to_string(static_cast<int>(r.Push)));
    return out + *lines;
}

std::optional<ProgressError> CheckMatchRules(const MatchRulesRecord& m) {
    const RackRules& r = m.rules;
    const auto fault = [](int line, const char* reason) { return ProgressError{line, reason}; };
    if (m.table != TableKind::Classic && m.table != TableKind::Real)
        return fault(kTableLine, "no such table");
    if (m.game != GameKind::Points && m.game != GameKind::EightBall && m.game != GameKind::NineBall)
        return fault(kGameLine, "no such game");
    // Covers all rack fields at once, so a fault in any of them is reported on the race line.
    if (m.game == GameKind::Points)
        return r == RackRules{}
                   ? std::nullopt
                   : std::optional<ProgressError>(fault(kRaceLine, "the points game keeps no racks"));
    if (r.RaceTo < 1 || r.RaceTo > kMaxRaceTo)
        return fault(kRaceLine, "a race of 1 to 15 racks was expected");
    // Both scores stay below the race, because reaching it ends the match: in a race to 5, 4 to 4
    // passes and 5 to 3 does not.
    if (r.RacksA < 0 || r.RacksB < 0 || r.RacksA >= r.RaceTo || r.RacksB >= r.RaceTo)
        return fault(kRacksLine, "racks won outside the race");
    if (r.MatchOver)
        return fault(kRacksLine, "the race is already won");
    // With 2 and 1 racks won, the rack under way must be 4.
    if (r.RackNo != r.RacksA + r.RacksB + 1)
        return fault(kRackLine, "the rack under way does not follow from the racks won");
    if (static_cast<int>(r.GroupA) > 2 || (m.game != GameKind::EightBall && r.GroupA != BallGroup::Open))
        return fault(kGroupLine, "groups are eight-ball's");
    // Nine-ball's tighter limit comes first; the next test is then the one that bounds
    // eight-ball's old counts, up to 127.
    if (m.game == GameKind::NineBall && (r.FoulsA < 0 || r.FoulsA > 2 || r.FoulsB < 0 || r.FoulsB > 2))
        return fault(kFoulsLine, "fouls in a row of 0 to 2 were expected");
    if (r.FoulsA < 0 || r.FoulsA > kMaxOldEightBallFouls || r.FoulsB < 0 || r.FoulsB > kMaxOldEightBallFouls)
        return fault(kFoulsLine, "fouls in a row out of range");
    if (r.BreakShot && (r.GroupA != BallGroup::Open || r.FoulsA != 0 || r.FoulsB != 0))
        return fault(kBreakLine, "a rack before its break has no groups and no fouls");
    if (static_cast<int>(r.InHand) > 2)
        return fault(kInHandLine, "no such ball in hand");
    if (static_cast<int>(r.Push) > 3 || (m.game != GameKind::NineBall && r.Push != PushOut::None))
        return fault(kPushLine, "the push-out is nine-ball's");
    return std::nullopt;
}

MatchReadResult ReadMatchText(std::string_view bytes) {
    MatchReadResult result;
    // Without the header the bytes are read as plain progress, and result.rules keeps its
    // defaults, which are the points game on the classic table.
    if (bytes.substr(0, kMatchFileHeader.size()) != kMatchFileHeader) {
        // A plain progress file.
        ProgressReadResult plain = ReadProgressText(bytes);
        result.record = std::move(plain.record);
        result.error = std::move(plain.error);
        return result;
    }
    if (bytes.size() > kProgressFileMaxBytes) {
        result.error = {1, "longer than any stored match"};
        return result;
    }
    Lines lines(bytes);
    std::string_view first;
    lines.Next(first);
    const std::string_view version = first.substr(kMatchFileHeader.size());
    int v = 0;
    const auto parsed = std::from_chars(version.data(), version.data() + version.size(), v);
    // The number must fill the rest of the line, so "1x" fails because parsing stops before the
    // end. At most four characters are taken, and v < 1 refuses zero and negatives.
    if (version.empty() || version.size() > 4 || parsed.ec != std::errc() ||
        parsed.ptr != version.data() + version.size() || v < 1) {
        result.error = {1, "the version of the match file is not a number"};
        return result;
    }
    // Decided before any other line is read, since a newer version may lay them out differently.
    // The flag lets a caller tell this from a damaged file.
    if (v > kMatchFileVersion) {
        result.newerVersion = true;
        result.error = {1, "written by a newer game (version " + std::to_string(v) + ")"};
        return result;
    }

    // Shares the cursor of lines, so the reads below must stay in file order. Each range also fits
    // the narrower type its value is cast to.
    HeaderReader in(lines);
    MatchRulesRecord m;
    RackRules& r = m.rules;
    int64_t pair[2] = {};
    m.table = static_cast<TableKind>(in.Number("table", 0, 1));
    m.game = static_cast<GameKind>(in.Number("game", 0, 2));
    r.RaceTo = static_cast<int16_t>(in.Number("race", 1, kMaxRaceTo));
    in.Numbers("racks", 2, 0, kMaxRaceTo, pair);
    r.RacksA = static_cast<int16_t>(pair[0]);
    r.RacksB = static_cast<int16_t>(pair[1]);
    r.RackNo = static_cast<int16_t>(in.Number("rack", 1, 2 * kMaxRaceTo));
    r.Seed = static_cast<uint32_t>(in.Number("seed", 0, UINT32_MAX));
    r.BreakShot = in.Number("break", 0, 1) == 1;
    {
        std::string_view line;
        // A letter is no number, so this line is taken from the shared cursor directly. The
        // Failed() guard keeps the sticky behaviour of the other reads.
        if (!in.Failed()) {
            if (!lines.Next(line))
                in.Fail(lines.Number() + 1, "the file ends before breaker");
            else if (line != "breaker=A" && line != "breaker=B")
                in.Fail(lines.Number(), "breaker=A or breaker=B was expected");
            else
                r.BrokeA = line == "breaker=A";
        }
    }
    r.GroupA = static_cast<BallGroup>(in.Number("group", 0, 2));
    in.Numbers("fouls", 2, 0, kMaxOldEightBallFouls, pair);
    r.FoulsA = static_cast<int8_t>(pair[0]);
    r.FoulsB = static_cast<int8_t>(pair[1]);
    r.InHand = static_cast<BallInHand>(in.Number("inhand", 0, 2));
    r.Push = static_cast<PushOut>(in.Number("push", 0, 3));
    if (in.Failed()) {
        result.error = in.Error();
        return result;
    }

    // Single ranges cannot catch values that disagree: racks=2 1 with rack=5 passes them all, but
    // rack 4 follows from that score.
    if (const std::optional<ProgressError> fault = CheckMatchRules(m)) {
        result.error = *fault;
        return result;
    }
    // Gives each match one stored form: what WriteMatchText would write without a header is
    // refused with one.
    if (IsPlainProgressMatch(m)) {
        result.error = {kTableLine,
                        "the points game on the classic table is stored as a plain progress file"};
        return result;
    }

    ProgressReadResult progress = ReadProgressText(lines.Rest());
    if (!progress.record) {
        result.error = progress.error;
        result.error.line += kMatchHeaderLines;
        return result;
    }
    const ProgressRecord& p = *progress.record;
    for (int ball = 0; ball < kBallCount; ++ball) {
        if (!OnTable(p, ball))
            continue;
        if (m.game == GameKind::NineBall && ball >= 10) {
            result.error = {kMatchHeaderLines + BallXLine(ball),
                            "nine-ball has no ball " + std::to_string(ball)};
            return result;
        }
        const bool xWithin = XWithinTable(p.BallX[ball]);
        if (!xWithin || !YWithinTable(p.BallY[ball])) {
            // x is blamed first; only when it is within the table does the fault move on to the y
            // line. For ball 3 that is 13 + 26 = 39 for x and 40 for y.
            result.error = {kMatchHeaderLines + BallXLine(ball) + (xWithin ? 1 : 0),
                            "ball " + std::to_string(ball) + " lies outside the table"};
            return result;
        }
    }
    // For a match file, record and rules are set only here, after every check, so an earlier
    // return leaves no half-checked match behind.
    result.record = std::move(progress.record);
    result.rules = m;
    return result;
}

} // namespace pool
