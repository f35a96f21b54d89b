#pragma once
// Whether the shots are heard: the key "声音" in the settings file's section,
// 1 for on, 0 for off. A file without the key plays sound; the key is written
// only when the player changes it, so the rest of the file stays as it was.

namespace pool {

inline constexpr const char* kKeySound = "声音";

bool SoundWanted();
void RememberSoundWanted(bool on);

} // namespace pool
