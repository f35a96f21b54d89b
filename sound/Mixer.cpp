#include "sound/Mixer.h"

#include <algorithm>
#include <cmath>

namespace pool {

namespace {

// The limiter: never above this, and back to full gain in about 50 ms.
constexpr float kCeiling = 0.98f;
constexpr float kRecoverySeconds = 0.05f;
// A queue that nobody empties (no output) stays this short.
constexpr size_t kMaxQueued = 64;

} // namespace

void Mixer::Prepare(int sampleRate, int channels) {
    std::array<std::array<std::vector<float>, kSoundTakes>, kSoundKindCount> bank;
    for (int kind = 0; kind < kSoundKindCount; ++kind)
        for (int take = 0; take < kSoundTakes; ++take)
            bank[kind][take] = SynthesizeSound(static_cast<SoundKind>(kind), take, sampleRate);
    std::lock_guard hold(lock_);
    sampleRate_ = sampleRate;
    channels_ = std::max(1, channels);
    bank_ = std::move(bank);
    voices_ = {};
    limiterGain_ = 1;
    queued_.clear();
    prepared_ = true;
}

bool Mixer::Prepared() const {
    std::lock_guard hold(lock_);
    return prepared_;
}

void Mixer::Play(const SoundCue& cue) {
    std::lock_guard hold(lock_);
    if (!prepared_ || queued_.size() >= kMaxQueued)
        return;
    queued_.push_back(cue);
}

void Mixer::Silence() {
    std::lock_guard hold(lock_);
    queued_.clear();
    // The voices belong to the output's thread, which empties them at its
    // next Mix, before it takes any sound started after this.
    silence_ = true;
}

int Mixer::Playing() const {
    std::lock_guard hold(lock_);
    return playing_;
}

void Mixer::TakeQueued() {
    std::vector<SoundCue> cues;
    {
        std::lock_guard hold(lock_);
        cues.swap(queued_);
        if (silence_) {
            silence_ = false;
            for (Voice& v : voices_)
                v.samples = nullptr;
        }
    }
    for (const SoundCue& cue : cues) {
        const int kind = std::clamp(static_cast<int>(cue.kind), 0, kSoundKindCount - 1);
        const int take = std::clamp(cue.take, 0, kSoundTakes - 1);
        const float gain = std::clamp(cue.loudness, 0.0f, 1.0f) * kMasterLoudness;
        if (gain <= 0)
            continue;
        // A free voice, or else the one with the least left to say.
        Voice* chosen = &voices_[0];
        for (Voice& v : voices_) {
            if (!v.samples) {
                chosen = &v;
                break;
            }
            const auto left = [](const Voice& x) {
                return x.gain * static_cast<float>(x.samples->size() - x.at);
            };
            if (left(v) < left(*chosen))
                chosen = &v;
        }
        *chosen = {&bank_[kind][take], 0, gain};
    }
}

float Mixer::Next() {
    float sum = 0;
    for (Voice& v : voices_) {
        if (!v.samples)
            continue;
        sum += (*v.samples)[v.at] * v.gain;
        if (++v.at >= v.samples->size())
            v.samples = nullptr;
    }
    // Instant attack, slow recovery: the output never passes the ceiling.
    const float level = std::fabs(sum) * limiterGain_;
    if (level > kCeiling)
        limiterGain_ = kCeiling / std::fabs(sum);
    const float out = sum * limiterGain_;
    limiterGain_ +=
        (1 - limiterGain_) * (1 / (kRecoverySeconds * static_cast<float>(std::max(1, sampleRate_))));
    return out;
}

void Mixer::Mix(float* out, int frames) {
    {
        std::lock_guard hold(lock_);
        if (!prepared_) {
            std::fill(out, out + static_cast<size_t>(frames) * static_cast<size_t>(channels_), 0.0f);
            return;
        }
    }
    TakeQueued();
    size_t at = 0;
    for (int f = 0; f < frames; ++f) {
        const float sample = std::clamp(Next(), -1.0f, 1.0f);
        for (int c = 0; c < channels_; ++c)
            out[at++] = sample;
    }
    int playing = 0;
    for (const Voice& v : voices_)
        playing += v.samples != nullptr;
    std::lock_guard hold(lock_);
    playing_ = playing;
}

void Mixer::Mix(int16_t* out, int frames) {
    scratch_.resize(static_cast<size_t>(frames) * static_cast<size_t>(std::max(1, channels_)));
    Mix(scratch_.data(), frames);
    for (size_t i = 0; i < scratch_.size(); ++i)
        out[i] = static_cast<int16_t>(std::lround(scratch_[i] * 32767.0f));
}

} // namespace pool
