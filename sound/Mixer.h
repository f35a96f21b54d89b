#pragma once
// Plays the game's sounds over one another: the window's thread starts
// sounds, the sound output's thread takes mixed samples. The two meet only in
// a short queue behind a lock.

#include <array>
#include <cstdint>
#include <mutex>
#include <vector>

#include "sound/ShotSounds.h"

namespace pool {

// Sounds that can play at once; a new one beyond that replaces the quietest.
inline constexpr int kMixerVoices = 24;
// Loudness of everything together.
inline constexpr float kMasterLoudness = 0.7f;

class Mixer {
  public:
    Mixer() = default;
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    // Synthesizes every take of every sound for the output's sample rate and
    // channel count; on the output's thread, before its first Mix. Until
    // then, sounds started are dropped.
    void Prepare(int sampleRate, int channels);
    bool Prepared() const;
    int SampleRate() const { return sampleRate_; }
    int Channels() const { return channels_; }

    // Starts a sound; returns at once. Any thread.
    void Play(const SoundCue& cue);
    // Forgets every sound, playing or waiting.
    void Silence();

    // Writes `frames` frames of interleaved 16-bit samples (the same in every
    // channel): the playing sounds added up and held below full scale by a
    // limiter, so loud moments get quieter instead of clipping. Silence when
    // nothing plays. The output's thread.
    void Mix(int16_t* out, int frames);
    // The same as floats in [-1, 1].
    void Mix(float* out, int frames);

    // Sounds playing now (after the last Mix).
    int Playing() const;

  private:
    struct Voice {
        const std::vector<float>* samples = nullptr;
        size_t at = 0;
        float gain = 0;
    };
    void TakeQueued();
    float Next();

    mutable std::mutex lock_; // guards queued_, prepared_, silence_ and playing_
    std::vector<SoundCue> queued_;
    bool prepared_ = false;
    bool silence_ = false;
    int playing_ = 0;

    // The output's thread only (and Prepare before prepared_ is set).
    int sampleRate_ = 0;
    int channels_ = 1;
    std::array<std::array<std::vector<float>, kSoundTakes>, kSoundKindCount> bank_;
    std::array<Voice, kMixerVoices> voices_{};
    float limiterGain_ = 1;
    std::vector<float> scratch_;
};

} // namespace pool
