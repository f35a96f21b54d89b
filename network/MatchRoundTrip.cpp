#include "network/MatchRoundTrip.h"

#include <variant>

#include "history/KeptMatch.h"
#include "history/LogFile.h"
#include "network/Fingerprint.h"
#include "network/Protocol.h"
#include "progress/MatchFile.h"
#include "table/Rack.h"

namespace pool::net {

namespace {

// Where the drawn game puts a cue ball it takes up to be placed by hand.
constexpr double kInHandPark = 10000;

} // namespace

TableSnapshot SnapshotBetweenStrokes(const BetweenStrokes& state, const std::string& nameA,
                                     const std::string& nameB) {
    const bool points = state.turn.game == GameKind::Points;
    TableState table = state.table;
    bool cueInHand = state.cueInHand;
    if (!points) {
        // A breaker places the cue ball where the rack put it; anyone else in
        // hand has it taken up off the cloth.
        cueInHand = state.turn.rules.InHand != BallInHand::None && !state.turn.rules.BreakShot;
        if (cueInHand && BallIsOnTable(table, 0)) {
            table.x[0] = table.y[0] = kInHandPark;
            table.vx[0] = table.vy[0] = table.speed[0] = 0;
        }
        cueInHand = cueInHand || !BallIsOnTable(table, 0);
    }
    TableSnapshot s;
    ProgressRecord& p = s.progress;
    p.PlayerAName = nameA;
    p.PlayerBName = nameB;
    p.BallSpriteY = kBallColourRows;
    p.BallSpriteX = table.spriteX;
    p.BallX = table.x;
    p.BallY = table.y;
    p.BallVX = table.vx;
    p.BallVY = table.vy;
    p.BallSpeed = table.speed;
    p.RoundNo = 1;
    p.Shooter = state.turn.shooterA ? "A" : "B";
    p.CueInHand = cueInHand;
    if (points) {
        p.ScoreA = static_cast<int16_t>(state.points[0]);
        p.ScoreB = static_cast<int16_t>(state.points[1]);
        int left = 0;
        for (int ball = 1; ball < kBallCount; ++ball)
            left += BallIsOnTable(table, ball) ? 1 : 0;
        p.PottedCount = static_cast<int16_t>(kBallCount - 1 - left);
    }
    s.match.table = state.kind;
    s.match.game = state.turn.game;
    if (!points)
        s.match.rules = state.turn.rules;
    return s;
}

std::optional<std::string> RoundTripFault(const std::vector<Move>& moves, const TableSnapshot& now) {
    // Stored under a name and loaded.
    const std::optional<std::string> bytes = WriteMatchText(now.progress, now.match);
    if (!bytes)
        return "store: the match cannot be written";
    const MatchReadResult read = ReadMatchText(*bytes);
    if (!read.record)
        return "load: line " + std::to_string(read.error.line) + ": " + read.error.reason;
    if (read.rules != now.match)
        return "load: the table, the game or the rack came back changed";
    if (WriteMatchText(*read.record, read.rules) != bytes)
        return "load: the loaded match stores as other bytes";

    // Kept when the window closes, with every move since the match began.
    StoredShotLog log;
    log.moves = moves;
    log.end = now;
    const KeptMatchRead kept = ReadKeptMatch(WriteKeptMatch({*bytes, WriteShotLog(log, *bytes), false}));
    if (!kept.kept)
        return "keep: " + KeptMatchFaultText(kept) + " (" + kept.detail + ")";
    if (!kept.log)
        return "keep: the shot log was dropped (" + ShotLogFaultText(kept.shotLogFault) + ")";
    if (kept.rules != now.match || kept.record != read.record)
        return "keep: the match came back changed";
    if (kept.log->moves != moves || kept.log->end != now)
        return "keep: the shot log came back changed";

    // Sent to the other machine of a network match.
    Match sent;
    sent.generation = 1;
    sent.text = *bytes;
    const std::optional<std::string> frame = EncodeFrame(sent);
    if (!frame)
        return "send: the match does not fit in a message";
    const Decoded decoded = DecodeBody(std::string_view(*frame).substr(kFrameHeaderBytes));
    if (!decoded.message)
        return "send: the peer refuses it: " + decoded.error;
    const Match* taken = std::get_if<Match>(&*decoded.message);
    if (!taken || taken->text != *bytes || taken->record != *read.record || taken->rules != now.match)
        return "send: the peer took another match";
    if (MatchHash(taken->record, taken->rules) != MatchHash(*read.record, read.rules))
        return "send: the two sides hash the match differently";
    return std::nullopt;
}

void RoundTripChecker::Check(const BetweenStrokes& state, bool matchStart) {
    if (matchStart)
        moves_.clear();
    const TableSnapshot now = SnapshotBetweenStrokes(state, "甲", "乙");
    ++states_;
    if (const std::optional<std::string> fault = RoundTripFault(moves_, now)) {
        ++faultCount_;
        const RackRules& r = state.turn.rules;
        if (faults_.size() < 5)
            faults_.push_back("game " + std::to_string(static_cast<int>(state.turn.game)) + ", table " +
                              std::to_string(static_cast<int>(state.kind)) + ", rack " +
                              std::to_string(r.RackNo) + ", fouls " + std::to_string(r.FoulsA) + " " +
                              std::to_string(r.FoulsB) + ": " + *fault);
    }
    Move move;
    move.before = now;
    moves_.push_back(std::move(move));
}

} // namespace pool::net
