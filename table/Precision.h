#pragma once
// The aiming precision controls (the H/M/L buttons, the menu items and the
// status field) and the route-length box.

namespace pool {

enum class Precision { High, Middle, Low };

// Sets AimStep (0.2, 1.0, 3.0), the three button faces, BottomBar(6) and the
// menu ticks. The route line on screen is not redrawn.
void SetPrecision(Precision precision);

// Combo1's entries, in order, and the length each position sets. The first
// entry shows 363 and sets 323.
inline constexpr const char* kRouteLengthEntries[13] = {
    "默认=363", "62", "120", "240", "450", "550", "650", "750", "850", "950", "1050", "1250", "1500"};
// The length each position of Combo1 sets.
inline constexpr double kRouteLengths[13] = {323, 62,  120, 240,  450,  550, 650,
                                             750, 850, 950, 1050, 1250, 1500};
// The length every rack and every restore sets.
inline constexpr double kRackRouteLength = 360;
// Sets AimLineLength for the chosen position of Combo1; any other position
// changes nothing. The new length applies from the next aiming key.
void ChooseRouteLength(int position);

} // namespace pool
