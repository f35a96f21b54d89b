#pragma once
// The strength meter: a bar that fills and empties by one step for every
// key-down of Enter while the strength is being chosen.

namespace pool {

// The full bar, in pixels; the stroke's speed is PowerValue / 194 x 15.
inline constexpr int kMeterLength = 194;

// Turns at the ends, moves PowerValue by 2, redraws the bar (Picture2 from
// Picture3 and Picture1) and the number "00" .. "97".
void StepStrengthMeter();

// Draws the bar and the number for the PowerValue as it is (steps 3 and 4 of
// a meter step), as the other machine of a network match shows the meter.
void ShowStrengthMeter();

} // namespace pool
