/*
 * Records strokes and cue ball placements in the shot log, and offers taking back and redoing on
 * top of it. A LoggedStroke takes a snapshot when constructed; Play then runs the shot, lets the
 * mode's rules finish it and records the move with the table that results. Taking back and redoing
 * move the log's position and show the table stored there. The companion stores the log beside a
 * saved match and restores it on loading. Changes are announced through HistoryChanged, which
 * calls the one hook that is set.
 */
#include "history/History.h"

#include <utility>

#include "history/LogFile.h"
#include "history/Practice.h"
#include "history/Replay.h"
#include "history/ShotLog.h"
#include "platform/Desk.h"
#include "platform/Screen.h"
#include "rules/Placement.h"
#include "rules/RulesPlay.h"
#include "rules/Scoring.h"
#include "rules/Seats.h"
#include "rules/Shot.h"
#include "table/GameState.h"
#include "table/Rack.h"

namespace pool {

namespace {

bool strokeUnderWay = false;
// Points into the local move of LoggedStroke::Play, so it is valid only until that stroke has
// ended; null at other times.
const TableSnapshot* beforeStrokeUnderWay = nullptr;
// Both functions in it are optional: without isPerson the player's name decides, and without
// `allowed` the commands are permitted.
TakeBackRules takeBackRules;
std::function<void()> changedHook;

bool PersonsStroke(const Move& move) {
    // Judged by the table before the stroke, since the turn may have passed afterwards.
    const ProgressRecord& before = move.before.progress;
    if (takeBackRules.isPerson)
        return takeBackRules.isPerson(before.Shooter);
    // Player two may be the computer, as its name says.
    return !(before.Shooter == "B" && ComputerLevelOfName(before.PlayerBName));
}

void ShowPosition() {
    ShowSnapshot(shotLog.StateAt(shotLog.Position()));
}

class Companion final : public ProgressCompanion {
  public:
    std::string Extension() const override { return kShotLogExtension; }
    std::uintmax_t MaxBytes() const override { return kShotLogMaxBytes; }

    std::optional<std::string> BytesToStore(std::string_view progressBytes) override {
        if (!game.GameActive)
            return std::nullopt;
        // What was taken back and not played again is not stored.
        StoredShotLog log;
        log.practice = shotLog.Practice();
        const std::vector<Move>& moves = shotLog.Moves();
        // With five moves in the log and the position at 3, only the first three are written.
        log.moves.assign(moves.begin(), moves.begin() + static_cast<std::ptrdiff_t>(shotLog.Position()));
        log.end = TakeSnapshot();
        return WriteShotLog(log, progressBytes);
    }

    void Loaded(std::string_view name, std::string_view progressBytes, const ProgressRecord& record,
                const std::optional<std::string>& bytes) override {
        // Comes before the returns below, so that a match whose log is absent or refused does not
        // keep the strokes of the previous one.
        StartShotLog(false);
        // The match was restored while the log still held the table before
        // (a practice table shows no rules): its panel is shown again now.
        ShowRulesPanel();
        TheScreen().Repaint(RepaintArea::Everything);
        if (!bytes)
            return;
        ShotLogReadResult read = ReadShotLog(*bytes, progressBytes, record);
        if (!read.log) {
            TheScreen().MessageBox("进度“" + std::string(name) + "”的击球记录无法使用：" +
                                       ShotLogFaultText(read.fault) +
                                       "。比赛照常载入，但此前的击球不能回放或撤销。",
                                   kShotLogRefusedTitle, MessageIcon::Exclamation, MessageButtons::Ok);
            return;
        }
        StoredShotLog& log = *read.log;
        // The log's last table is the stored match to the last bit: the
        // positions continue exactly where they were, not rounded to 15 digits.
        CommitProgress(log.end.progress, game);
        CommitMatchRules(log.end.match, game);
        DrawTableAtRest();
        ResetAimAndStroke();
        // Must follow the two commits above: it moves log.end away.
        shotLog.Restore(log.practice, std::move(log.moves), std::move(log.end));
        if (PracticeTable())
            ShowPracticeLabels();
        TheScreen().Repaint(RepaintArea::Everything);
        HistoryChanged();
    }

    void NewMatchStarted() override { StartShotLog(false); }
};

Companion companion;

} // namespace

// A drag is cancelled first so that the snapshot does not catch a ball half moved.
LoggedStroke::LoggedStroke() {
    CancelBallDrag();
    before_ = TakeSnapshot();
}

ShotResult LoggedStroke::Play() {
    Move move;
    move.kind = MoveKind::Stroke;
    // The snapshot is moved out, so an object serves for one stroke only.
    move.before = std::move(before_);
    // Read before PlayShot runs, because the shot changes the balls' motion. Index 0 is the cue
    // ball.
    move.angle = game.BallAngle[0];
    move.speed = game.BallSpeed[0];
    // Only the real table strikes with a tip.
    if (game.Table == TableKind::Real)
        move.tip = game.Tip;
    strokeUnderWay = true;
    const BallSet onTableBefore = BallsOnTable(TableFromGame(game));
    beforeStrokeUnderWay = &move.before;
    const ShotResult result = PlayShot();
    StrokeOutcome& o = move.outcome;
    o.steps = static_cast<uint32_t>(result.steps);
    // Taken before the rules finish the shot, so it describes where the balls came to rest and not
    // what the rules did with them afterwards.
    o.restFingerprint = TableFingerprint(TableFromGame(game));
    for (const Drop& drop : result.drops) {
        // In this outcome a foul means that the cue ball dropped. It is noted before the capacity
        // test, so full arrays cannot hide it.
        o.foul = o.foul || drop.ball == 0;
        if (o.dropCount < kBallCount) {
            o.droppedBalls[o.dropCount] = static_cast<uint8_t>(drop.ball);
            o.pockets[o.dropCount] = drop.pocket;
            ++o.dropCount;
        }
    }
    if (PracticeTable()) {
        EndPracticeShot();
    } else if (game.Game != GameKind::Points) {
        const RulesShotReport report = EndRulesShot(result, onTableBefore);
        o.turnPassed = report.turnPassed;
        o.roundEnded = report.rackEnded;
        o.matchEnded = report.matchEnded;
    } else {
        // What the rules are about to decide, as they decide it.
        o.turnPassed = !(game.PottedThisShot && !game.CueInHand);
        o.roundEnded = game.PottedCount == 15;
        o.matchEnded = o.roundEnded && game.RoundNo >= 5;
        EndShot();
    }
    // Both are reset before the move is moved into the log, which would leave the pointer on an
    // emptied snapshot, and before the hook runs, so that HistoryBusy no longer reports this
    // stroke.
    strokeUnderWay = false;
    beforeStrokeUnderWay = nullptr;
    shotLog.Record(std::move(move), TakeSnapshot());
    HistoryChanged();
    return result;
}

void PressTableLogged(double x, double y) {
    const bool inHand = game.CueInHand;
    // A press that cannot place the cue ball is passed on without being logged.
    if (HistoryBusy() || !(inHand || CueBallMovableBeforeBreak())) {
        PressTable(x, y);
        return;
    }
    TableSnapshot before = TakeSnapshot();
    const double fromX = game.BallX[0], fromY = game.BallY[0];
    PressTable(x, y);
    // A ball in hand counts as placed once CueInHand is cleared. Before the break that flag is not
    // set, so a changed position is the sign; pressing the exact spot where the ball lies records
    // nothing.
    if (inHand ? game.CueInHand : (game.BallX[0] == fromX && game.BallY[0] == fromY))
        return; // refused: nothing changed
    Move move;
    move.kind = MoveKind::Placement;
    move.before = std::move(before);
    move.ball = 0;
    move.x = game.BallX[0];
    move.y = game.BallY[0];
    shotLog.Record(std::move(move), TakeSnapshot());
    HistoryChanged();
}

void StartShotLog(bool practice) {
    shotLog.Reset(practice);
    HistoryChanged();
}

bool LogCommandsAllowed() {
    return !takeBackRules.allowed || takeBackRules.allowed();
}

void SetTakeBackRules(TakeBackRules rules) {
    takeBackRules = std::move(rules);
    // New rules can change what CanTakeBack and CanRedoShot answer, so the hook is told.
    HistoryChanged();
}

bool HistoryBusy() {
    return strokeUnderWay || game.ShotRunning || ReplayRunning() || BallDragUnderWay();
}

const TableSnapshot* TableBeforeStrokeUnderWay() {
    return beforeStrokeUnderWay;
}

bool CanTakeBack() {
    // The same predicate is given to TakeBack, so the question and the action look for the same
    // kind of stroke.
    return game.GameActive && !HistoryBusy() && LogCommandsAllowed() &&
           shotLog.LastStroke(shotLog.Position(), PersonsStroke).has_value();
}

bool TakeBackShot() {
    if (!CanTakeBack() || !shotLog.TakeBack(PersonsStroke))
        return false;
    ShowPosition();
    HistoryChanged();
    return true;
}

bool CanRedoShot() {
    return game.GameActive && !HistoryBusy() && LogCommandsAllowed() && shotLog.CanRedo();
}

bool RedoShot() {
    if (!CanRedoShot() || !shotLog.Redo())
        return false;
    // The log's position has already moved, so this shows the table after the redo.
    ShowPosition();
    HistoryChanged();
    return true;
}

void SetHistoryChanged(std::function<void()> hook) {
    changedHook = std::move(hook);
}

void HistoryChanged() {
    if (changedHook)
        changedHook();
}

ProgressCompanion& ShotLogCompanion() {
    return companion;
}

} // namespace pool
