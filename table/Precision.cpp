/*
 * Each function here writes an aiming value into game together with the desk fields that display
 * it, so the setting in force and the controls showing it stay in step.
 */
#include "table/Precision.h"

#include "platform/Desk.h"
#include "platform/Screen.h"
#include "table/GameState.h"

namespace pool {

void SetPrecision(Precision precision) {
    const bool high = precision == Precision::High;
    const bool middle = precision == Precision::Middle;
    const bool low = precision == Precision::Low;
    game.AimStep = high ? 0.2 : middle ? 1.0 : 3.0;
    desk.Image25 = high ? kFacePressed : kFaceRaised;
    desk.Image26 = middle ? kFacePressed : kFaceRaised;
    desk.Image27 = low ? kFacePressed : kFaceRaised;
    desk.BottomBar[6] = high ? "精度：高" : middle ? "精度：中" : "精度：低";
    desk.highaimTicked = high;
    desk.middleaimTicked = middle;
    desk.lowaimTicked = low;
    TheScreen().Repaint(RepaintArea::Panel);
    TheScreen().Repaint(RepaintArea::StatusBar);
}

void ChooseRouteLength(int position) {
    // The bounds match the 13 entries of kRouteLengths, so an index of -1 or 13 never reaches the
    // array; position 3 gives 240.
    if (position < 0 || position > 12)
        return;
    game.AimLineLength = kRouteLengths[position];
    desk.Combo1Index = position;
}

} // namespace pool
