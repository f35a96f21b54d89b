#pragma once
// The aiming aids: what the player sees while aiming, asked of the engine
// (ShotPreview) for the aim, the tip and the strength on the bar. The route
// line follows the cue ball to the first ball it meets and stops there under
// a ghost ball (the cue ball's outline where it touches); from the object
// ball a line runs the way the touch sends it, to the cushion; from the ghost
// ball the cue ball's own path goes on. Drawing only: nothing here reaches
// the shot.

#include "table/ShotPreview.h"

namespace pool {

// The setting 辅助线, as the player chose it.
enum class AimAidChoice {
    Auto, // by the match: the plain route line for the points game on the classic table, standard elsewhere
    Full, // 完整: the cue ball's path after the first ball through its cushions, for the route length
    Standard, // 标准: the cue ball's path after the first ball to the next ball or cushion
    Off,      // 关: the plain route line only
};

// What the aids show for the match on the table.
enum class AimAidLevel { RouteOnly, Standard, Full };

void SetAimAidChoice(AimAidChoice choice);
AimAidChoice CurrentAimAidChoice();
AimAidLevel AimAidsInEffect();

// The aids' colours on the table picture (0xRRGGBB).
inline constexpr uint32_t kAidRouteColour = 0xFFFFFF;
inline constexpr uint32_t kGhostBallColour = 0xFFFFFF;
inline constexpr uint32_t kObjectLineColour = 0x7FE0FF;
inline constexpr uint32_t kCueAfterColour = 0xFFEC78;

// The longest line the aids draw before the first ball, and after it for the
// standard aids.
inline constexpr double kAidLineLimit = 1500;
// The strength the aids assume while the bar is empty (of 194).
inline constexpr double kAidDefaultMeter = 96;

// Works out the aids for a stroke along `angle` from the table in the game,
// with the tip and the strength on the bar, and draws them on background
// (over whatever is there: the caller has put the table at rest there).
void DrawAimAids(double angle);

// What the last DrawAimAids drew.
const ShotPreview& LastAimAids();

} // namespace pool
