#pragma once
// The game's sounds, made in code: the cue striking the cue ball, two balls
// clicking together, a ball thumping into a cushion and a ball dropping into
// a pocket. Each comes in a few takes that differ a little in pitch, decay and
// noise, so a run of clicks never sounds like one recording played again.

#include <vector>

namespace pool {

enum class SoundKind { CueStrike, BallClick, CushionThump, PocketDrop };
inline constexpr int kSoundKindCount = 4;
// Takes of each sound.
inline constexpr int kSoundTakes = 4;
// Loudest sample of every synthesized sound, leaving room for overlaps.
inline constexpr float kSoundPeak = 0.9f;

// One take of a sound at full loudness: mono samples in [-kSoundPeak,
// kSoundPeak] at `sampleRate`, starting at once and fading to silence. The
// same arguments always give the same samples.
std::vector<float> SynthesizeSound(SoundKind kind, int take, int sampleRate);

// How long a sound lasts, in seconds.
double SoundSeconds(SoundKind kind);

} // namespace pool
