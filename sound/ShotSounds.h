#pragma once
// What a shot sounds like: its events (table/Physics.h) turned into sounds,
// loud or soft by the speed of each impact.

#include <cstdint>
#include <vector>

#include "sound/Synth.h"
#include "table/Physics.h"

namespace pool {

// One sound to start: at which step of the shot, which sound, which take and
// how loud (0 .. 1, a factor on the take's samples).
struct SoundCue {
    int step = 0;
    SoundKind kind = SoundKind::BallClick;
    int take = 0;
    float loudness = 0;
    bool operator==(const SoundCue&) const = default;
};

// Speeds in pixels per step. A full stroke leaves at 15.
inline constexpr double kLoudestImpact = 15;
// Impacts slower than this make no sound: balls that only touch.
inline constexpr double kQuietestImpact = 0.08;
// The same two balls or the same ball and cushion within this many steps
// sound once: balls pressed together touch again step after step.
inline constexpr int kRepeatSteps = 8;
// At most this many sounds start in one step (the loudest), so a break is a
// crack and not a wall of noise.
inline constexpr int kCuesPerStep = 8;
// Loudness of a ball dropping into a pocket.
inline constexpr float kDropLoudness = 0.75f;

// Loudness of an impact: 0 below the quietest, 1 from the loudest on, and in
// between rising the way the ear hears it (steeply at first).
float ImpactLoudness(double speed);

// Turns a shot's events into sounds as the shot plays, one step at a time.
// It remembers what sounded lately, so one per shot.
class ShotSoundMapper {
  public:
    std::vector<SoundCue> Stroke(double cueSpeed);
    // The events of one step (only that step's).
    std::vector<SoundCue> Step(int step, const ShotEvents& events, const std::vector<Drop>& drops);

  private:
    struct Recent {
        int a, b, step;
    };
    bool Repeated(int a, int b, int step);
    int Take(int step, int a, int b) const;
    float Jitter(int step, int a, int b) const;

    std::vector<Recent> recent_;
};

// The sounds of a whole shot from what it reported, as the mapper gives them
// step by step.
std::vector<SoundCue> SoundsOfShot(double cueSpeed, const ShotEvents& events, const std::vector<Drop>& drops);

} // namespace pool
