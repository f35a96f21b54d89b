/*
 * Turns the blows of a shot into cues, each with a take and a loudness. Speed sets the loudness of
 * strokes and impacts; a hash of the step and what met picks the take and varies the volume, so
 * the same events give the same cues. The mapper remembers pairs that touched lately, so Step must
 * be called in rising step order, after Stroke has cleared that memory. SoundsOfShot runs this
 * same sequence over the lists of a whole shot.
 */
#include "sound/ShotSounds.h"

#include <algorithm>
#include <cmath>

namespace pool {

namespace {

// Rebounds: the cushion takes some of the blow, so they sound a little softer.
constexpr float kCushionShare = 0.85f;
// Cushions are numbered after the balls where pairs are remembered.
constexpr int kCushionBase = 100;

// Unsigned arithmetic wraps by definition. The closing shifts carry high bits down, because Take
// keeps only the lowest two.
uint32_t Mix(int step, int a, int b) {
    uint32_t h = static_cast<uint32_t>(step) * 2654435761u;
    h ^= static_cast<uint32_t>(a + 1) * 2246822519u;
    h ^= static_cast<uint32_t>(b + 7) * 3266489917u;
    h ^= h >> 15;
    h *= 2246822519u;
    h ^= h >> 13;
    return h;
}

} // namespace

float ImpactLoudness(double speed) {
    // Written as a negation so that NaN is silent too.
    if (!(speed >= kQuietestImpact))
        return 0;
    const double share = std::min(1.0, speed / kLoudestImpact);
    // A quarter of the loudest speed, 3.75, gives 0.25 to the power 0.6, about 0.44.
    return static_cast<float>(std::pow(share, 0.6));
}

// Each touch renews the entry, so a pair sounds again only after 8 steps without an audible touch:
// heard at 10 and touching at 17, it can sound again at 25.
bool ShotSoundMapper::Repeated(int a, int b, int step) {
    recent_.erase(std::remove_if(recent_.begin(), recent_.end(),
                                 [step](const Recent& r) { return step - r.step >= kRepeatSteps; }),
                  recent_.end());
    for (Recent& r : recent_)
        if (r.a == a && r.b == b) {
            r.step = step; // still touching: wait for them to part
            return true;
        }
    recent_.push_back({a, b, step});
    return false;
}

int ShotSoundMapper::Take(int step, int a, int b) const {
    return static_cast<int>(Mix(step, a, b) % kSoundTakes);
}

// Swapping a and b and dropping the low 8 bits keeps the loudness from following the choice of
// take.
float ShotSoundMapper::Jitter(int step, int a, int b) const {
    // 0.92 .. 1.0: the same blow twice is never exactly as loud.
    return 0.92f + 0.08f * static_cast<float>((Mix(step, b, a) >> 8) % 1000) / 999.0f;
}

std::vector<SoundCue> ShotSoundMapper::Stroke(double cueSpeed) {
    // Step numbers start over with a new shot, so old entries would look recent and mute its first
    // impacts.
    recent_.clear();
    const float loudness = ImpactLoudness(cueSpeed);
    if (loudness <= 0)
        return {};
    return {{0, SoundKind::CueStrike, Take(0, 0, 0), loudness}};
}

std::vector<SoundCue> ShotSoundMapper::Step(int step, const ShotEvents& events,
                                            const std::vector<Drop>& drops) {
    std::vector<SoundCue> cues;
    for (const ShotEvents::Contact& c : events.contacts) {
        const float loudness = ImpactLoudness(std::max(c.speedA, c.speedB));
        // Loudness is tested first, so an inaudible touch neither enters nor renews the memory.
        if (loudness > 0 && !Repeated(c.ballA, c.ballB, step))
            cues.push_back({step, SoundKind::BallClick, Take(step, c.ballA, c.ballB),
                            loudness * Jitter(step, c.ballA, c.ballB)});
    }
    for (const ShotEvents::Rebound& r : events.rebounds) {
        const int cushion = kCushionBase + static_cast<int>(r.cushion);
        const float loudness = kCushionShare * ImpactLoudness(r.speed);
        if (loudness > 0 && !Repeated(r.ball, cushion, step))
            cues.push_back({step, SoundKind::CushionThump, Take(step, r.ball, cushion),
                            loudness * Jitter(step, r.ball, cushion)});
    }
    for (const Drop& d : drops)
        cues.push_back(
            {step, SoundKind::PocketDrop, Take(step, d.ball, 0), kDropLoudness * Jitter(step, d.ball, 0)});
    if (cues.size() > static_cast<size_t>(kCuesPerStep)) {
        // Equally loud cues keep their order: contacts, rebounds, drops. Pairs cut here stay
        // remembered as if they had sounded.
        std::stable_sort(cues.begin(), cues.end(),
                         [](const SoundCue& x, const SoundCue& y) { return x.loudness > y.loudness; });
        cues.resize(kCuesPerStep);
    }
    return cues;
}

std::vector<SoundCue> SoundsOfShot(double cueSpeed, const ShotEvents& events,
                                   const std::vector<Drop>& drops) {
    ShotSoundMapper mapper;
    std::vector<SoundCue> all = mapper.Stroke(cueSpeed);
    int last = -1;
    for (const auto& c : events.contacts)
        last = std::max(last, c.step);
    for (const auto& r : events.rebounds)
        last = std::max(last, r.step);
    for (const Drop& d : drops)
        last = std::max(last, d.step);
    // Each list must be sorted by step: a cursor moves only past events of the current step, so
    // one out of order would hold back everything behind it.
    size_t contact = 0, rebound = 0, drop = 0;
    for (int step = 0; step <= last; ++step) {
        ShotEvents now;
        std::vector<Drop> dropped;
        for (; contact < events.contacts.size() && events.contacts[contact].step == step; ++contact)
            now.contacts.push_back(events.contacts[contact]);
        for (; rebound < events.rebounds.size() && events.rebounds[rebound].step == step; ++rebound)
            now.rebounds.push_back(events.rebounds[rebound]);
        for (; drop < drops.size() && drops[drop].step == step; ++drop)
            dropped.push_back(drops[drop]);
        const std::vector<SoundCue> cues = mapper.Step(step, now, dropped);
        all.insert(all.end(), cues.begin(), cues.end());
    }
    return all;
}

} // namespace pool
