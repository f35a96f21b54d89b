#pragma once

#include <QString>

namespace pool {

// The face the game's Chinese texts use.
inline const QString kChineseFace = QStringLiteral("Noto Sans CJK SC");

// Makes the Simplified Chinese face the application font and maps the
// Windows font names the settings use onto installed faces.
void InstallFonts();

} // namespace pool
