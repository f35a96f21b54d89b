#include "sound/Synth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace pool {

namespace {

constexpr double kTwoPi = 6.283185307179586;

// A small generator of its own, so the noise of every take is the same on
// every run and every machine.
class Noise {
  public:
    explicit Noise(uint32_t seed) : state_(seed * 2654435761u + 1u) {}
    double Next() { // uniform in [-1, 1)
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return static_cast<double>(state_) / 2147483648.0 - 1.0;
    }

  private:
    uint32_t state_;
};

// Everything is written into one buffer of the sound's length.
class Voice {
  public:
    Voice(SoundKind kind, int take, int sampleRate)
        : rate_(sampleRate), samples_(static_cast<size_t>(SoundSeconds(kind) * sampleRate)),
          noise_(static_cast<uint32_t>(static_cast<int>(kind) * 97 + take * 13 + 5)) {}

    // A decaying sine from `start` seconds: frequency gliding from `from` to
    // `to` Hz with time constant `glide`, amplitude falling with time
    // constant `decay`.
    void Ring(double start, double amplitude, double from, double to, double glide, double decay) {
        double phase = 0;
        for (size_t i = First(start); i < samples_.size(); ++i) {
            const double t = static_cast<double>(i) / rate_ - start;
            const double envelope = amplitude * std::exp(-t / decay);
            if (envelope < 1e-5)
                break;
            const double frequency = to + (from - to) * std::exp(-t / glide);
            phase += kTwoPi * frequency / rate_;
            samples_[i] += envelope * std::sin(phase);
        }
    }
    void Ring(double start, double amplitude, double frequency, double decay) {
        Ring(start, amplitude, frequency, frequency, 1, decay);
    }

    // A burst of noise through a one-pole low pass at `cutoff` Hz (or the
    // difference of successive values, a high pass, when `cutoff` is 0).
    void Burst(double start, double amplitude, double cutoff, double decay) {
        const double k = cutoff > 0 ? 1 - std::exp(-kTwoPi * cutoff / rate_) : 0;
        double low = 0, last = 0;
        for (size_t i = First(start); i < samples_.size(); ++i) {
            const double t = static_cast<double>(i) / rate_ - start;
            const double envelope = amplitude * std::exp(-t / decay);
            if (envelope < 1e-5)
                break;
            const double n = noise_.Next();
            double shaped;
            if (cutoff > 0) {
                low += k * (n - low);
                shaped = low * 2;
            } else {
                shaped = (n - last) / 2;
                last = n;
            }
            samples_[i] += envelope * shaped;
        }
    }

    // A low rumble whose loudness wobbles `rate` times a second.
    void Roll(double start, double amplitude, double cutoff, double wobble, double decay) {
        const double k = 1 - std::exp(-kTwoPi * cutoff / rate_);
        double low = 0;
        for (size_t i = First(start); i < samples_.size(); ++i) {
            const double t = static_cast<double>(i) / rate_ - start;
            low += k * (noise_.Next() - low);
            const double swell = 0.6 + 0.4 * std::sin(kTwoPi * wobble * t);
            samples_[i] += amplitude * std::exp(-t / decay) * swell * low * 3;
        }
    }

    // Softens the first `attack` seconds and the last few milliseconds, so a
    // sound neither starts nor ends with a step; then scales it to the peak.
    std::vector<float> Finish(double attack) {
        const size_t rise = std::max<size_t>(1, static_cast<size_t>(attack * rate_));
        const size_t fall = std::min(samples_.size(), static_cast<size_t>(0.004 * rate_));
        for (size_t i = 0; i < std::min(rise, samples_.size()); ++i)
            samples_[i] *= static_cast<double>(i) / static_cast<double>(rise);
        for (size_t i = 0; i < fall; ++i)
            samples_[samples_.size() - 1 - i] *= static_cast<double>(i) / static_cast<double>(fall);
        double peak = 0;
        for (double s : samples_)
            peak = std::max(peak, std::fabs(s));
        std::vector<float> out(samples_.size());
        const double scale = peak > 0 ? kSoundPeak / peak : 0;
        for (size_t i = 0; i < samples_.size(); ++i)
            out[i] = static_cast<float>(samples_[i] * scale);
        return out;
    }

  private:
    size_t First(double start) const { return static_cast<size_t>(std::max(0.0, start) * rate_); }

    int rate_;
    std::vector<double> samples_;
    Noise noise_;
};

} // namespace

double SoundSeconds(SoundKind kind) {
    switch (kind) {
    case SoundKind::CueStrike:
        return 0.08;
    case SoundKind::BallClick:
        return 0.06;
    case SoundKind::CushionThump:
        return 0.16;
    case SoundKind::PocketDrop:
        return 0.45;
    }
    return 0.1;
}

std::vector<float> SynthesizeSound(SoundKind kind, int take, int sampleRate) {
    Voice v(kind, take, sampleRate);
    // Each take shifts pitch and decay by a few per cent.
    const double shift = 1 + 0.035 * (take - (kSoundTakes - 1) / 2.0);
    const double hold = 1 - 0.06 * (take % 3 - 1);
    switch (kind) {
    case SoundKind::CueStrike: // the leather tip on the ball: a short, woody tock
        v.Burst(0, 0.5, 4000 * shift, 0.0015);
        v.Ring(0, 1.0, 1250 * shift, 0.007 * hold);
        v.Ring(0, 0.4, 2900 * shift, 0.003 * hold);
        v.Ring(0, 0.45, 520 * shift, 0.018 * hold);
        return v.Finish(0.0005);
    case SoundKind::BallClick: // two hard balls: a bright, very short click
        v.Burst(0, 0.6, 0, 0.0012);
        v.Ring(0, 1.0, 3100 * shift, 0.009 * hold);
        v.Ring(0, 0.55, 4560 * shift, 0.006 * hold);
        v.Ring(0, 0.35, 7130 * shift, 0.004 * hold);
        v.Ring(0, 0.25, 1610 * shift, 0.014 * hold);
        return v.Finish(0.0003);
    case SoundKind::CushionThump: // rubber and cloth: a low, dull thud
        v.Ring(0, 1.0, 190 * shift, 120 * shift, 0.03, 0.035 * hold);
        v.Ring(0, 0.35, 330 * shift, 0.015 * hold);
        v.Burst(0, 0.5, 800, 0.012 * hold);
        return v.Finish(0.002);
    case SoundKind::PocketDrop: // a thud in the pocket, a rattle, the ball rolling away
        v.Ring(0, 1.0, 110 * shift, 80 * shift, 0.05, 0.045 * hold);
        v.Burst(0, 0.5, 600, 0.02);
        v.Ring(0.07 + 0.01 * take, 0.35, 1800 * shift, 0.006);
        v.Ring(0.14 + 0.015 * take, 0.2, 2100 * shift, 0.005);
        v.Roll(0.03, 0.25, 300, 7 * shift, 0.12 * hold);
        return v.Finish(0.002);
    }
    return {};
}

} // namespace pool
