#pragma once
// The setting 辅助线 (how much the aiming aids show), kept under the key
// "辅助线" of the settings file's section: 1 完整, 2 标准, 3 关. A file
// without the key (or with any other value) leaves it to the match: the plain
// route line for the points game on the classic table, the standard aids
// elsewhere. The key is written only when the player chooses.

#include "table/AimAids.h"

namespace pool {

inline constexpr const char* kKeyAimAids = "辅助线";

// Reads the setting and puts it in effect.
AimAidChoice LoadAimAidChoice();
// Puts the player's choice in effect, keeps it in the settings file and
// draws the route line afresh.
void ChooseAimAids(AimAidChoice choice);

} // namespace pool
