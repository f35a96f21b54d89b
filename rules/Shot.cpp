#include "rules/Shot.h"

#include <memory>
#include <vector>

#include "platform/Desk.h"
#include "platform/Screen.h"
#include "rules/Scoring.h"
#include "table/Aim.h"
#include "table/Collisions.h"
#include "table/GameState.h"
#include "table/Physics.h"
#include "table/Rack.h"
#include "table/TablePhysics.h"

namespace pool {

namespace {

// The empty table on screen and the flags of a running shot.
void PrepareShot() {
    DeskPictures& p = desk.pictures;
    BitBlt(p.background, 0, 0, kTableWidth, kTableHeight, p.GreenDesk, 0, 0, RasterOp::SrcCopy);
    game.CueInHand = false;
    game.ShotRunning = true;
    game.PottedThisShot = false;
}

} // namespace

void BeginShot() {
    PrepareShot();
    TableState table = TableFromGame(game);
    StrikeCueBall(table, game.BallAngle[0], game.BallSpeed[0]);
    TableToGame(table, game);
}

bool AnyBallRolling() {
    return AnyBallRolling(TableFromGame(game));
}

void EraseBalls() {
    for (int i = 0; i < kBallCount; ++i)
        EraseBall(i);
}

void RestoreCushionStrips() {
    DeskPictures& p = desk.pictures;
    BitBlt(p.background, 30, 30, 702, 21, p.GreenDesk, 30, 30, RasterOp::SrcCopy);   // top
    BitBlt(p.background, 30, 30, 21, 346, p.GreenDesk, 30, 30, RasterOp::SrcCopy);   // left
    BitBlt(p.background, 30, 366, 702, 13, p.GreenDesk, 30, 366, RasterOp::SrcCopy); // bottom
    BitBlt(p.background, 722, 30, 13, 346, p.GreenDesk, 722, 30, RasterOp::SrcCopy); // right
}

void ApplyCushions() {
    TableState table = TableFromGame(game);
    ApplyCushions(table);
    TableToGame(table, game);
}

void MoveBalls() {
    TableState table = TableFromGame(game);
    MoveBalls(table);
    TableToGame(table, game);
}

void PotBalls() {
    TableState table = TableFromGame(game);
    std::vector<Drop> drops;
    PotBalls(table, 0, drops);
    TableToGame(table, game);
    for (const Drop& drop : drops)
        ScorePot(drop.ball);
}

void SaveUnderBalls() {
    DeskPictures& p = desk.pictures;
    for (int i = 0; i < kBallCount; ++i)
        BitBlt(p.Oldsonball, 26 * i, 0, 26, 26, p.GreenDesk, ToPixel(game.BallX[i]), ToPixel(game.BallY[i]),
               RasterOp::SrcCopy);
}

void DrawRollingBalls() {
    for (int i = 0; i < kBallCount; ++i)
        PaintBall(i);
}

namespace {

// One step on the table state that the running shot keeps: the picture
// around the physics, the points after it.
// Without a physics object it is a classic step.
void DrawnStep(ShotPhysics* physics, TableState& table, int step, std::vector<Drop>& drops,
               ShotEvents* events) {
    EraseBalls();
    RestoreCushionStrips();
    drops.clear();
    if (physics)
        physics->StepFrame(table, step, drops, events);
    else
        StepTable(table, step, drops, events);
    TableToGame(table, game);
    for (const Drop& drop : drops)
        ScorePot(drop.ball);
    SaveUnderBalls();
    DrawRollingBalls();
}

} // namespace

void ShotStep() {
    TableState table = TableFromGame(game);
    std::vector<Drop> drops;
    DrawnStep(nullptr, table, 0, drops, nullptr);
}

void FinishShot() {
    DeskPictures& p = desk.pictures;
    BitBlt(p.deskcopy, 0, 0, kTableWidth, kTableHeight, p.background, 0, 0, RasterOp::SrcCopy);
    game.AimOriginX = game.BallX[0] + 13;
    game.AimOriginY = game.BallY[0] + 13;
    game.ShotRunning = false;
    if (!game.CueInHand)
        TurnAim("Clockwise", game.AimLineLength, game.AimStep, game.AimOriginX, game.AimOriginY,
                game.AimAngle);
    TheScreen().Repaint(RepaintArea::Table);
}

namespace {
ShotListener* shotListener = nullptr;
}

void SetShotListener(ShotListener* listener) {
    shotListener = listener;
}

ShotListener* CurrentShotListener() {
    return shotListener;
}

ShotResult PlayShot(ShotEvents* events) {
    ShotListener* const listener = shotListener;
    if (listener)
        listener->ShotStruck(game.BallSpeed[0]);
    // The match's own table; the classic one strikes exactly as BeginShot.
    const std::unique_ptr<ShotPhysics> physics = MakeShotPhysics(game.Table);
    PrepareShot();
    {
        TableState struck = TableFromGame(game);
        physics->Strike(struck, game.BallAngle[0], game.BallSpeed[0], game.Tip);
        TableToGame(struck, game);
    }
    TableState table = TableFromGame(game);
    ShotResult result;
    std::vector<Drop> drops;
    // With a listener the events are gathered step by step and handed on.
    ShotEvents stepEvents;
    ShotEvents* const gather = listener ? &stepEvents : events;
    int steps = 0;
    while (physics->Moving(table)) {
        if (listener) {
            stepEvents.contacts.clear();
            stepEvents.rebounds.clear();
        }
        DrawnStep(physics.get(), table, steps, drops, gather);
        result.drops.insert(result.drops.end(), drops.begin(), drops.end());
        if (listener) {
            if (events) {
                events->contacts.insert(events->contacts.end(), stepEvents.contacts.begin(),
                                        stepEvents.contacts.end());
                events->rebounds.insert(events->rebounds.end(), stepEvents.rebounds.begin(),
                                        stepEvents.rebounds.end());
            }
            listener->ShotStepped(steps, stepEvents, drops);
        }
        TheScreen().Repaint(RepaintArea::Table);
        TheScreen().WaitForNextStep();
        TheScreen().PassEvents();
        ++steps;
    }
    if (steps == 0) {
        // A stroke of strength 0 plays no step; the balls the set-up wiped
        // from the picture are put back so the table never goes blank.
        for (int i = 0; i < kBallCount; ++i)
            DrawBall(i);
    }
    FinishShot();
    result.steps = steps;
    result.firstContact = physics->FirstContact();
    result.cushionAfterContact = physics->CushionAfterContact();
    return result;
}

} // namespace pool
