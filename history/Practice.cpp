#include "history/Practice.h"

#include <cmath>
#include <utility>
#include <vector>

#include "history/History.h"
#include "history/ShotLog.h"
#include "platform/Desk.h"
#include "platform/Screen.h"
#include "progress/PanelModel.h"
#include "rules/GameRules.h"
#include "rules/Rounds.h"
#include "rules/RulesPlay.h"
#include "table/GameState.h"
#include "table/Physics.h"
#include "table/Rack.h"
#include "table/TableDescription.h"

namespace pool {

namespace {

// The cushion lines for a ball's top-left corner: a ball on them or beyond
// is turned back at the next step.
constexpr double kClothLeft = kClassicTable.cushionLeft, kClothTop = kClassicTable.cushionTop,
                 kClothRight = kClassicTable.cushionRight, kClothBottom = kClassicTable.cushionBottom;
// A ball this far from the table has dropped and lies at its parking place.
constexpr double kOnTableReach = 5000;

bool OnTable(int i) {
    return std::fabs(game.BallX[i]) < kOnTableReach && std::fabs(game.BallY[i]) < kOnTableReach;
}

struct BallDrag {
    bool active = false;
    int ball = 0;
    double offsetX = 0, offsetY = 0; // from the mouse to the ball's corner
    TableSnapshot before;
    Surface picture; // the table as it was shown when the drag began
    Surface ground;  // the table without the dragged ball
};
BallDrag drag;

// The practice table racks a game but plays none of its rules.
[[maybe_unused]] const bool noRulesHere = [] {
    SetNoRulesTable(&PracticeTable);
    return true;
}();

// Every object ball has dropped: the points game counts its pots, the
// other games look at the cloth.
bool TableCleared() {
    if (game.Game == GameKind::Points)
        return game.PottedCount >= 15;
    return (BallsOnTable(TableFromGame(game)) & ~BallSet{1}) == 0;
}

void ShowDraggedBall(double x, double y) {
    DeskPictures& p = desk.pictures;
    p.background = drag.ground;
    const int px = ToPixel(x), py = ToPixel(y);
    BitBlt(p.background, px, py, 26, 26, p.blackpicture, 0, 0, RasterOp::SrcAnd);
    BitBlt(p.background, px, py, 26, 26, p.Sonball, game.BallSpriteX[drag.ball], game.BallSpriteY[drag.ball],
           RasterOp::SrcPaint);
    TheScreen().Repaint(RepaintArea::Table);
}

} // namespace

bool PracticeTable() {
    return shotLog.Practice() && game.GameActive;
}

void ShowPracticeLabels() {
    desk.RulesPanel = {};
    desk.BottomBar[0] = std::string("当前击球手：") + kPracticePlayerName;
    desk.BottomBar[1] = kPracticeRoundLabel;
    // No points and no rounds here.
    desk.BottomBar[2] = "本局累计积分：";
    desk.BottomBar[3] = "本局发球方：";
}

void StartPractice() {
    if (HistoryBusy() || !LogCommandsAllowed())
        return;
    game.RoundNo = 0;
    game.PlayerAName = kPracticePlayerName;
    game.PlayerBName = "";
    // The rack of the game on the table of the match before it, or of the
    // last choice in the players dialog when there is none; but none of the
    // game's rules.
    if (!game.GameActive) {
        const MatchChoice choice = RecalledMatchChoice();
        game.Table = choice.table;
        game.Game = choice.game;
    }
    const GameKind kind = game.Game;
    ShowClothForGame();
    StartRound();
    StartRulesMatch(kind, kDefaultRaceTo);
    // The cue ball in hand goes anywhere, from the first shot on.
    game.Rules.InHand = BallInHand::None;
    game.Shooter = "A";
    ShowShooter();
    StartShotLog(true);
    ShowPracticeLabels();
    TheScreen().SetTableCursor(false);
    desk.tableCursorPlacing = false;
    TheScreen().Repaint(RepaintArea::Everything);
}

void EndPracticeShot() {
    // The pots counted during the shot are not points here.
    game.ScoreA = game.ScoreB = 0;
    game.RoundScoresA.fill(0);
    game.RoundScoresB.fill(0);
    game.Shooter = "A";
    ShowShooter();
    ShowPracticeLabels();
    if (game.CueInHand && !TableCleared()) {
        desk.tableCursorPlacing = true;
        TheScreen().SetTableCursor(true);
    }
    TheScreen().Repaint(RepaintArea::Panel);
    TheScreen().Repaint(RepaintArea::StatusBar);
}

bool CanPracticeAgain() {
    return PracticeTable() && !HistoryBusy() && LogCommandsAllowed() &&
           shotLog.LastStroke(shotLog.Position()).has_value();
}

bool PracticeAgain() {
    if (!CanPracticeAgain())
        return false;
    const TableSnapshot layout = shotLog.Moves()[*shotLog.LastStroke(shotLog.Position())].before;
    TableSnapshot now = TakeSnapshot();
    if (now.progress != layout.progress) {
        Move move;
        move.kind = MoveKind::Layout;
        move.before = std::move(now);
        shotLog.Record(std::move(move), layout);
    }
    ShowSnapshot(layout);
    HistoryChanged();
    return true;
}

bool FreePlace(int ball, double x, double y) {
    if (ball < 0 || ball >= kBallCount)
        return false;
    if (!(kClothLeft < x && x < kClothRight && kClothTop < y && y < kClothBottom))
        return false;
    // A pocket's zone reaches inside the cushion lines near the corners: the
    // pockets' own test, with every other ball out of the way, tells it.
    TableState probe;
    probe.x.fill(10000);
    probe.y.fill(10000);
    probe.x[ball] = x;
    probe.y[ball] = y;
    std::vector<Drop> drops;
    PotBalls(probe, 0, drops);
    if (!drops.empty())
        return false;
    for (int j = 0; j < kBallCount; ++j) {
        if (j == ball || !OnTable(j))
            continue;
        const double dx = x - game.BallX[j];
        const double dy = y - game.BallY[j];
        if (std::sqrt(dx * dx + dy * dy) < 26)
            return false;
    }
    return true;
}

bool GrabBall(double x, double y) {
    if (!PracticeTable() || HistoryBusy())
        return false;
    int nearest = -1;
    double nearestDistance = 13;
    for (int i = 0; i < kBallCount; ++i) {
        if (!OnTable(i))
            continue;
        const double d = std::hypot(x - (game.BallX[i] + 13), y - (game.BallY[i] + 13));
        if (d <= nearestDistance) {
            nearest = i;
            nearestDistance = d;
        }
    }
    if (nearest < 0)
        return false;
    drag.active = true;
    drag.ball = nearest;
    drag.offsetX = x - game.BallX[nearest];
    drag.offsetY = y - game.BallY[nearest];
    drag.before = TakeSnapshot();
    DeskPictures& p = desk.pictures;
    drag.picture = p.background;
    // The ground it is dragged over: the table at rest without it.
    drag.ground = p.GreenDesk;
    std::swap(drag.ground, p.background);
    for (int i = 0; i < kBallCount; ++i)
        if (i != nearest)
            PaintBall(i);
    std::swap(drag.ground, p.background);
    ShowDraggedBall(game.BallX[nearest], game.BallY[nearest]);
    return true;
}

void DragBallTo(double x, double y) {
    if (!drag.active || game.ShotRunning)
        return;
    ShowDraggedBall(x - drag.offsetX, y - drag.offsetY);
}

bool DropBall(double x, double y) {
    if (!drag.active)
        return false;
    const int ball = drag.ball;
    const double nx = x - drag.offsetX, ny = y - drag.offsetY;
    if (game.ShotRunning || !std::isfinite(nx) || !std::isfinite(ny) || !FreePlace(ball, nx, ny)) {
        CancelBallDrag();
        return false;
    }
    drag.active = false;
    game.BallX[ball] = nx;
    game.BallY[ball] = ny;
    DrawTableAtRest();
    if (ball == 0) {
        game.AimOriginX = nx + 13;
        game.AimOriginY = ny + 13;
    }
    Move move;
    move.kind = MoveKind::Placement;
    move.before = std::move(drag.before);
    move.ball = ball;
    move.x = nx;
    move.y = ny;
    shotLog.Record(std::move(move), TakeSnapshot());
    drag = BallDrag{};
    HistoryChanged();
    return true;
}

void CancelBallDrag() {
    if (!drag.active)
        return;
    desk.pictures.background = std::move(drag.picture);
    drag = BallDrag{};
    TheScreen().Repaint(RepaintArea::Table);
}

bool BallDragUnderWay() {
    return drag.active;
}

} // namespace pool
