#include "network/Seat.h"

#include "history/History.h"
#include "rules/Placement.h"
#include "table/GameState.h"

namespace pool {

namespace {

SeatWatcher* seatWatcher = nullptr;

} // namespace

void SetSeatWatcher(SeatWatcher* watcher) {
    seatWatcher = watcher;
}

bool NetworkMatchRunning() {
    return seatWatcher && seatWatcher->NetworkMatchRunning();
}

bool OnlyWatching() {
    return seatWatcher && seatWatcher->OnlyWatching();
}

bool LocalPlayerAtTable() {
    return !seatWatcher || seatWatcher->LocalPlayerAtTable();
}

void AimChangedHere(bool turned) {
    if (seatWatcher)
        seatWatcher->AimChanged(turned);
}

void StrokeStarting() {
    if (seatWatcher)
        seatWatcher->StrokeStarting();
}

void StrokeEnded() {
    if (seatWatcher)
        seatWatcher->StrokeEnded();
}

void PressTableHere(double x, double y) {
    if (!LocalPlayerAtTable())
        return;
    const bool inHand = game.CueInHand && !game.ShotRunning;
    const double fromX = game.BallX[0], fromY = game.BallY[0];
    const bool beforeBreak = !inHand && CueBallMovableBeforeBreak();
    PressTableLogged(x, y);
    // Placed from the hand, or moved behind the head string before the break.
    const bool moved = beforeBreak && (game.BallX[0] != fromX || game.BallY[0] != fromY);
    if (((inHand && !game.CueInHand) || moved) && seatWatcher)
        seatWatcher->CueBallPlaced(static_cast<float>(x), static_cast<float>(y));
}

} // namespace pool
