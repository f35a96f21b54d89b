/*
 * Reads and writes the sound switch; any stored number but 0 means on.
 */
#include "sound/SoundSetting.h"

#include "appearance/Ini.h"

namespace pool {

bool SoundWanted() {
    return ReadIniNumber(kIniSection, kKeySound, 1) != 0;
}

void RememberSoundWanted(bool on) {
    WriteIniNumber(kIniSection, kKeySound, on ? 1 : 0);
}

} // namespace pool
