#include "network/GameTable.h"

#include <utility>

#include "history/History.h"
#include "history/Practice.h"
#include "history/ShotLog.h"
#include "history/Snapshot.h"
#include "platform/Desk.h"
#include "progress/MatchFile.h"
#include "progress/PanelModel.h"
#include "progress/RestoreMatch.h"
#include "rules/Placement.h"
#include "rules/Rounds.h"
#include "rules/RulesPlay.h"
#include "rules/Seats.h"
#include "table/Aim.h"
#include "table/GameState.h"
#include "table/Precision.h"
#include "table/Rack.h"
#include "table/StrengthMeter.h"
#include "table/TipGrid.h"

namespace pool::net {

namespace {

// The status field the network borrows, and what it shows otherwise.
constexpr int kNetworkStatusField = 4;
constexpr const char* kRouteStatus = "路线器：启动";

void TakePrecision(double step) {
    if (step == game.AimStep)
        return;
    SetPrecision(step == 0.2 ? Precision::High : step == 1.0 ? Precision::Middle : Precision::Low);
}

} // namespace

GameTable::GameTable(std::function<void()> playStroke) : playStroke_(std::move(playStroke)) {}

GameTable::~GameTable() {
    StopDealing();
}

Screen& GameTable::PlainScreen() {
    if (dealing_ && &TheScreen() == dealing_.get())
        return dealing_->Under();
    return TheScreen();
}

void GameTable::DealRacks() {
    if (dealing_ && &TheScreen() == dealing_.get())
        return;
    dealing_ = std::make_unique<DealingScreen>(TheScreen(), deck_);
    SetScreen(dealing_.get());
}

void GameTable::StopDealing() {
    if (dealing_ && &TheScreen() == dealing_.get())
        SetScreen(&dealing_->Under());
}

bool GameTable::MatchToGoOn() {
    // A practice table or a match against the computer stays at its keyboard.
    return game.GameActive && !PracticeTable() && !ComputerLevelOf(game);
}

bool GameTable::ShotRunning() {
    return game.ShotRunning;
}

bool GameTable::ShooterIsA() {
    return game.Shooter == "A";
}

bool GameTable::MayPlaceCueBall(float x, float y) {
    return game.CueInHand && !game.ShotRunning && CheckPlacement(x, y) == PlacementCheck::Allowed;
}

ProgressRecord GameTable::Record() {
    return TakeProgress(game);
}

MatchRulesRecord GameTable::Rules() {
    return TakeMatchRules(game);
}

void GameTable::CommitRules(const MatchRulesRecord& rules) {
    CommitMatchRules(rules, game);
}

void GameTable::Restore(const ProgressRecord& record) {
    CommitProgress(record, game);
    RestoreMatch();
    // The shot log starts again from the match both machines now share.
    StartShotLog(false);
}

void GameTable::RestoreWatched(const ProgressRecord& record) {
    CommitProgress(record, game);
    RestoreWatchedMatch();
    StartShotLog(false);
}

void GameTable::Correct(const ProgressRecord& record) {
    // The moves that led here stay in the log; the corrected table is where
    // they now end, so the match replays and goes back to its start.
    const std::vector<Move>& kept = shotLog.Moves();
    std::vector<Move> moves(kept.begin(), kept.begin() + static_cast<std::ptrdiff_t>(shotLog.Position()));
    CommitProgress(record, game);
    RestoreMatch();
    shotLog.Restore(false, std::move(moves), TakeSnapshot());
    HistoryChanged();
}

void GameTable::Commit(const ProgressRecord& record) {
    CommitProgress(record, game);
}

void GameTable::NewMatch(const std::string& playerA, const std::string& playerB) {
    game.RoundNo = 0;
    game.PlayerAName = playerA;
    game.PlayerBName = playerB;
    // The table and game a new match here offers, as the players dialog would.
    const MatchChoice choice = RecalledMatchChoice();
    game.Table = choice.table;
    game.Game = choice.game;
    ShowClothForGame();
    StartRound();
    StartRulesMatch(choice.game, choice.raceTo);
    desk.pictures.deskcopy = desk.pictures.background;
    desk.tableCursorPlacing = false;
    TheScreen().SetTableCursor(false);
    StartShotLog(false);
}

namespace {

// Only the real table strikes with a tip, and only one on the grid.
CueTip LocalTip() {
    return game.Table == TableKind::Real && IsGridTip(game.Tip) ? game.Tip : CueTip{};
}

} // namespace

Aim GameTable::LocalAim() {
    Aim aim;
    aim.aimAngle = game.AimAngle;
    aim.aimStep = game.AimStep;
    aim.lineLength = game.AimLineLength;
    aim.power = game.PowerValue;
    aim.powerRising = game.PowerDirection != "Left";
    aim.tip = LocalTip();
    return aim;
}

Stroke GameTable::LocalStroke() {
    Stroke stroke;
    stroke.angle = game.BallAngle[0];
    stroke.power = game.PowerValue;
    stroke.aimAngle = game.AimAngle;
    stroke.aimStep = game.AimStep;
    stroke.lineLength = game.AimLineLength;
    stroke.tip = LocalTip();
    return stroke;
}

void GameTable::ShowAim(const Aim& aim) {
    TakePrecision(aim.aimStep);
    game.AimLineLength = aim.lineLength;
    const bool newTip = aim.tip != game.Tip;
    game.Tip = aim.tip;
    if (aim.turned) {
        // The other machine's line: a turn by nothing from its angle.
        TurnAim("Clockwise", aim.lineLength, 0.0, game.AimOriginX, game.AimOriginY, aim.aimAngle);
        TheScreen().Repaint(RepaintArea::Table);
    }
    if (aim.power != game.PowerValue) {
        game.PowerValue = aim.power;
        ShowStrengthMeter();
    } else if (newTip && !aim.turned) {
        // The other player's tip: its picture and the route line after the first ball.
        RedrawRoute();
        TheScreen().Repaint(RepaintArea::Table);
    }
    game.PowerDirection = aim.powerRising ? "Right" : "Left";
}

void GameTable::PlaceCueBall(float x, float y) {
    // As a click here would: kept in the shot log (a float comes back from
    // the double as it was).
    PressTableLogged(x, y);
}

void GameTable::PlayStroke(const Stroke& stroke) {
    TakePrecision(stroke.aimStep);
    game.AimAngle = stroke.aimAngle;
    game.AimLineLength = stroke.lineLength;
    game.BallAngle[0] = stroke.angle;
    game.PowerValue = stroke.power;
    game.Tip = stroke.tip;
    playStroke_();
}

void GameTable::ShowNetworkStatus(const std::string& text) {
    desk.BottomBar[kNetworkStatusField] = text.empty() ? kRouteStatus : text;
    TheScreen().Repaint(RepaintArea::StatusBar);
}

RackFrames GameTable::DrawRackFrames() {
    return RackDeck::Draw(PlainScreen());
}

PushOut GameTable::PushOutState() {
    return game.Game == GameKind::NineBall ? game.Rules.Push : PushOut::None;
}

bool GameTable::AskPushOut(PushOut question) {
    return AskPushOutQuestion(question);
}

void GameTable::AnswerPushOut(PushOutAnswer answer) {
    switch (answer) {
    case PushOutAnswer::Declare:
        DeclarePushOut();
        break;
    case PushOutAnswer::Decline:
        DeclinePushOut();
        break;
    case PushOutAnswer::Shoot:
    case PushOutAnswer::HandBack:
        AnswerAfterPushOut(answer == PushOutAnswer::Shoot);
        break;
    }
}

} // namespace pool::net
