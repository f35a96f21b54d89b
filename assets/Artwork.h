#pragma once
// The game's pictures, drawn by code so they are the same on every build.

#include "window/Surface.h"

namespace pool::artwork {

Surface Table();                                  // 772 x 415: cloth, rail, six pockets
Surface BallSheet();                              // 208 x 156: 8 frames x 6 colours on black
Surface BallMask();                               // 26 x 26: black disc on white
Surface StrengthBar(bool full);                   // 194 x 13
Surface Digit(int digit);                         // 20 x 30
Surface PrecisionButton(char letter, bool pressed); // 32 x 19
Surface PlacementCursor();                        // 32 x 32
Surface CaptionPicture();                         // 640 x 48
Surface BorderPicture();                          // 70 x 10

} // namespace pool::artwork
