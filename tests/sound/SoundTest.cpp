/*
 * Follows a shot's sounds from the physics to the output buffer. SynthesizeSound makes the
 * samples, the simulation's contacts, rebounds and drops become cues with a step, a take and a
 * loudness, and the mixer turns cues into a limited stream. The shot tests share the global game
 * and one global listener slot, so they rack the balls anew before each shot and clear the slot
 * after use. A mixer must be prepared before it will play. The last test covers the switch that is
 * kept in the ini file.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "appearance/Ini.h"
#include "platform/Files.h"
#include "rules/Shot.h"
#include "sound/Mixer.h"
#include "sound/ShotSounds.h"
#include "sound/SoundSetting.h"
#include "sound/Synth.h"
#include "tests/support/FreshMatch.h"
#include "tests/support/RecordingScreen.h"
#include "tests/support/ScratchFolder.h"

namespace pool {
namespace {

// The synthesis tests loop over this list, so a new kind must be added here to be checked.
constexpr SoundKind kKinds[] = {SoundKind::CueStrike, SoundKind::BallClick, SoundKind::CushionThump,
                                SoundKind::PocketDrop};
// The golden break of the shot tests.
constexpr double kBreakAngle = 0x1.999999999999ap-1;
// Also the speed at which the cue strike reaches loudness 1, as the break test checks.
constexpr double kBreakSpeed = 15;

// Largest distance from zero on either side; an empty buffer gives 0.
float Peak(const std::vector<float>& samples) {
    float peak = 0;
    for (float s : samples)
        peak = std::max(peak, std::fabs(s));
    return peak;
}

// Sign changes per second: high for a bright click, low for a thud.
double Crossings(const std::vector<float>& samples, int rate) {
    // Zero counts as positive, so silence adds no changes. A steady tone changes sign twice per
    // cycle: 500 Hz gives about 1000 a second. The buffer must not be empty, as its length is the
    // divisor.
    int changes = 0;
    for (size_t i = 1; i < samples.size(); ++i)
        changes += (samples[i - 1] < 0) != (samples[i] < 0);
    return changes * static_cast<double>(rate) / static_cast<double>(samples.size());
}

// ---------------------------------------------------------------- synthesis

TEST(Synth, EveryTakeHasItsLengthItsPeakAndFadesInAndOut) {
    // Two rates, because a sound lasts the same time at each and so has a different number of
    // samples.
    for (int rate : {44100, 48000})
        for (SoundKind kind : kKinds)
            for (int take = 0; take < kSoundTakes; ++take) {
                SCOPED_TRACE(testing::Message()
                             << "rate " << rate << " kind " << static_cast<int>(kind) << " take " << take);
                const std::vector<float> s = SynthesizeSound(kind, take, rate);
                // The cast drops a fraction of a sample, and the synthesis must round the same
                // way.
                EXPECT_EQ(s.size(), static_cast<size_t>(SoundSeconds(kind) * rate));
                EXPECT_NEAR(Peak(s), kSoundPeak, 1e-6);
                // The line above allows a tiny error both ways; this one forbids going over the
                // peak at all.
                EXPECT_LE(Peak(s), kSoundPeak);
                EXPECT_LT(std::fabs(s.front()), 0.01f); // no step at the start
                EXPECT_EQ(s.back(), 0.0f);              // nor at the end
                // The mixer test compares its output with a fresh synthesis, which works only if a
                // take is the same every time.
                EXPECT_EQ(s, SynthesizeSound(kind, take, rate)) << "not the same twice";
            }
}

TEST(Synth, TakesDifferAndKindsSoundTheirPart) {
    for (SoundKind kind : kKinds) {
        const std::vector<float> first = SynthesizeSound(kind, 0, 48000);
        for (int take = 1; take < kSoundTakes; ++take)
            EXPECT_NE(SynthesizeSound(kind, take, 48000), first)
                << static_cast<int>(kind) << " take " << take;
    }
    // The click of two balls is the brightest sound, the cushion's thud the dullest.
    const double click = Crossings(SynthesizeSound(SoundKind::BallClick, 0, 48000), 48000);
    // Take 0 stands for its kind in these comparisons.
    const double strike = Crossings(SynthesizeSound(SoundKind::CueStrike, 0, 48000), 48000);
    const double thump = Crossings(SynthesizeSound(SoundKind::CushionThump, 0, 48000), 48000);
    EXPECT_GT(click, strike);
    EXPECT_GT(strike, thump);
    // Roughly a tone below 500 Hz, by two sign changes per cycle.
    EXPECT_LT(thump, 1000);
    // Short sounds for quick events; the drop rattles on a little.
    EXPECT_LE(SoundSeconds(SoundKind::BallClick), 0.1);
    EXPECT_GT(SoundSeconds(SoundKind::PocketDrop), SoundSeconds(SoundKind::CushionThump));
}

// ---------------------------------------------------------------- events to sounds

TEST(ShotSounds, LoudnessRisesWithTheImpactAndStopsAtTheEnds) {
    // Silent below the quietest impact, audible from exactly that speed on, and held at 1 from the
    // loudest impact upwards.
    EXPECT_EQ(ImpactLoudness(0), 0);
    EXPECT_EQ(ImpactLoudness(kQuietestImpact / 2), 0);
    EXPECT_GT(ImpactLoudness(kQuietestImpact), 0);
    EXPECT_EQ(ImpactLoudness(kLoudestImpact), 1);
    EXPECT_EQ(ImpactLoudness(40), 1);
    // Comparisons with NaN are false, so a plain "too quiet" test would let it through; it has to
    // end up silent.
    EXPECT_EQ(ImpactLoudness(std::nan("")), 0);
    float last = 0;
    // Starting from 0, each quarter step must be strictly louder than the last, which rules out a
    // flat stretch between the two limits.
    for (double speed = kQuietestImpact; speed <= kLoudestImpact; speed += 0.25) {
        EXPECT_GT(ImpactLoudness(speed), last) << speed;
        last = ImpactLoudness(speed);
    }
    // The softest stroke of the meter (speed 2 / 194 * 15) is heard, quietly.
    EXPECT_GT(ImpactLoudness(2.0 / 194 * 15), 0.05f);
    // The speed is about 0.155, which must land between 0.05 and 0.1.
    EXPECT_LT(ImpactLoudness(2.0 / 194 * 15), 0.1f);
}

// Simulates the break anew for every test and keeps its events, result and cues as the reference
// that softer or drawn shots are compared with.
class GoldenBreakSounds : public ::testing::Test {
  protected:
    void SetUp() override {
        test::RackFreshMatch();
        // The simulation runs on this local table, so later tests rack again before using the game
        // itself.
        TableState table = TableFromGame(game);
        result = SimulateShot(table, kBreakAngle, kBreakSpeed, &events);
        cues = SoundsOfShot(kBreakSpeed, events, result.drops);
    }
    // Kinds that made no sound are missing from the map; reading them with [] on the returned copy
    // gives 0.
    std::map<SoundKind, int> Count() const {
        std::map<SoundKind, int> count;
        for (const SoundCue& c : cues)
            ++count[c.kind];
        return count;
    }
    // A member, so it exists before SetUp racks the balls and outlives every shot the test plays.
    test::RecordingScreen screen;
    ShotEvents events;
    ShotResult result;
    std::vector<SoundCue> cues;
};

TEST_F(GoldenBreakSounds, TheBreakReportsItsEventsAndSoundsThemByTheirSpeed) {
    EXPECT_EQ(result.steps, 249);
    EXPECT_EQ(events.contacts.size(), 46u);
    EXPECT_EQ(events.rebounds.size(), 7u);
    // Asserted, not just expected, because drops[0] is read further down.
    ASSERT_EQ(result.drops.size(), 1u);

    std::map<SoundKind, int> count = Count();
    EXPECT_EQ(count[SoundKind::CueStrike], 1);
    // Only 24 clicks from 46 contacts: a pair that stays in touch sounds once, and a crowded step
    // keeps just its loudest.
    EXPECT_EQ(count[SoundKind::BallClick], 24);
    EXPECT_EQ(count[SoundKind::CushionThump], 7);
    EXPECT_EQ(count[SoundKind::PocketDrop], 1);

    // A full stroke strikes at full loudness; every sound is heard and none
    // beyond full; the first crack of the rack is the loudest click.
    ASSERT_FALSE(cues.empty());
    // The take is copied from the cue itself, so this pins down step, kind and loudness but leaves
    // the choice of take open.
    EXPECT_EQ(cues.front(), (SoundCue{0, SoundKind::CueStrike, cues.front().take, 1.0f}));
    // -1 means no click seen yet; it can't be mistaken for a real one, whose loudness is above 0.
    float firstClick = -1, loudestClick = 0;
    for (const SoundCue& c : cues) {
        EXPECT_GT(c.loudness, 0);
        EXPECT_LE(c.loudness, 1);
        EXPECT_GE(c.take, 0);
        EXPECT_LT(c.take, kSoundTakes);
        if (c.kind == SoundKind::BallClick) {
            if (firstClick < 0)
                firstClick = c.loudness;
            loudestClick = std::max(loudestClick, c.loudness);
        }
    }
    EXPECT_EQ(firstClick, loudestClick);
    EXPECT_GT(firstClick, 0.9f);
    // The drop sounds in the step the ball went down.
    const auto drop = std::find_if(cues.begin(), cues.end(),
                                   [](const SoundCue& c) { return c.kind == SoundKind::PocketDrop; });
    EXPECT_EQ(drop->step, result.drops[0].step);
    // Sounds come in step order, and the same takes every time.
    EXPECT_TRUE(std::is_sorted(cues.begin(), cues.end(),
                               [](const SoundCue& a, const SoundCue& b) { return a.step < b.step; }));
    EXPECT_EQ(cues, SoundsOfShot(kBreakSpeed, events, result.drops));
    // Not one take for all: a run of clicks varies.
    std::set<int> takes;
    for (const SoundCue& c : cues)
        takes.insert(c.take);
    // Which takes are picked is free, as long as at least three different ones occur.
    EXPECT_GE(takes.size(), 3u);
}

TEST_F(GoldenBreakSounds, ASofterStrokeSoundsSofter) {
    // The softer stroke must start from the same rack as the reference, so that only the speed, 5
    // against 15, differs.
    test::RackFreshMatch();
    TableState table = TableFromGame(game);
    ShotEvents softEvents;
    const ShotResult soft = SimulateShot(table, kBreakAngle, 5, &softEvents);
    const std::vector<SoundCue> softCues = SoundsOfShot(5, softEvents, soft.drops);
    ASSERT_FALSE(softCues.empty());
    EXPECT_LT(softCues.front().loudness, cues.front().loudness);
    // Returns 0 when there is no click at all, which would count as softer.
    const auto loudestClick = [](const std::vector<SoundCue>& all) {
        float loudest = 0;
        for (const SoundCue& c : all)
            if (c.kind == SoundKind::BallClick)
                loudest = std::max(loudest, c.loudness);
        return loudest;
    };
    EXPECT_LT(loudestClick(softCues), loudestClick(cues));
}

TEST(ShotSounds, TouchingBallsSoundOnceAndACrowdedStepKeepsItsLoudest) {
    // One mapper serves the whole test because it remembers when each pair last touched; a new one
    // would forget the repeats.
    ShotSoundMapper mapper;
    EXPECT_TRUE(mapper.Stroke(0).empty()); // a stroke of strength 0 is silent
    ShotEvents touching;
    touching.contacts.push_back({0, 3, 4, 2.0, 0.0});
    // The same pair pressed together step after step sounds once, then again
    // only after it has been apart for a while.
    int heard = 0;
    for (int step = 0; step < 20; ++step) {
        // The event must carry the step it is passed with, so the single contact is moved along.
        touching.contacts[0].step = step;
        heard += static_cast<int>(mapper.Step(step, touching, {}).size());
    }
    EXPECT_EQ(heard, 1);
    // The last touch was in step 19, so the pair has now been apart for more than kRepeatSteps
    // steps.
    EXPECT_EQ(mapper.Step(20 + kRepeatSteps, touching, {}).size(), 1u);
    // A ball resting on a cushion reports a rebound with no speed: silence.
    ShotEvents resting;
    resting.rebounds.push_back({40, 7, Cushion::Left, 0.0});
    EXPECT_TRUE(mapper.Step(40, resting, {}).empty());

    // Twelve different pairs, so the rule about repeats can't thin them out, at speeds from 0.5 to
    // 11.5.
    ShotEvents crowd;
    for (int k = 0; k < 12; ++k)
        crowd.contacts.push_back({50, k, k + 1, 0.5 + k, 0.0});
    const std::vector<SoundCue> kept = mapper.Step(50, crowd, {});
    ASSERT_EQ(kept.size(), static_cast<size_t>(kCuesPerStep));
    // If n cues are kept, they belong to the n fastest contacts, the slowest of which has speed
    // 12.5 - n. The factor 0.92 leaves room for a cue slightly quieter than its impact alone would
    // give.
    for (const SoundCue& c : kept)
        EXPECT_GE(c.loudness, ImpactLoudness(0.5 + 12 - kCuesPerStep) * 0.92f);
}

// The drawn shot hands its listener what the simulation reports, step by
// step, and ends on the numbers it ends on without one.
class CountingListener final : public ShotListener {
  public:
    void ShotStruck(double cueSpeed) override { struck.push_back(cueSpeed); }
    void ShotStepped(int step, const ShotEvents& e, const std::vector<Drop>& d) override {
        // Steps must arrive from 0 upwards without a gap or a repeat; the counter ends as the
        // number of steps.
        EXPECT_EQ(step, steps++);
        for (const auto& c : e.contacts) {
            // Each call carries the events of its own step only; a list that kept growing would
            // fail here from the second step with events.
            EXPECT_EQ(c.step, step);
            heard.contacts.push_back(c);
        }
        for (const auto& r : e.rebounds) {
            EXPECT_EQ(r.step, step);
            heard.rebounds.push_back(r);
        }
        drops.insert(drops.end(), d.begin(), d.end());
    }
    // A list and not a single value, so that being told twice of one stroke would show.
    std::vector<double> struck;
    int steps = 0;
    ShotEvents heard;
    std::vector<Drop> drops;
};

TEST_F(GoldenBreakSounds, TheDrawnShotTellsItsListenerEveryStepAndEndsTheSame) {
    test::RackFreshMatch();
    // Kept so that the second run, without a listener, starts from the very same balls.
    const GameState rack = game;
    CountingListener listener;
    // The slot holds a plain pointer to a local object, so it must be cleared before this test
    // returns.
    SetShotListener(&listener);
    // PlayShot takes its stroke from the cue ball's entries in the game, not from arguments.
    game.BallAngle[0] = kBreakAngle;
    game.BallSpeed[0] = kBreakSpeed;
    ShotEvents collected;
    const ShotResult drawn = PlayShot(&collected);
    SetShotListener(nullptr);
    const GameState withListener = game;

    EXPECT_EQ(listener.struck, std::vector<double>{kBreakSpeed});
    EXPECT_EQ(listener.steps, result.steps);
    EXPECT_EQ(drawn.drops, result.drops);
    EXPECT_EQ(listener.drops, result.drops);
    // Events gathered step by step, and below those collected in one go, must give exactly the
    // cues of the simulated shot.
    EXPECT_EQ(SoundsOfShot(kBreakSpeed, listener.heard, listener.drops), cues);
    EXPECT_EQ(SoundsOfShot(kBreakSpeed, collected, drawn.drops), cues);

    game = rack;
    // The saved rack was copied before the stroke was set, so angle and speed have to be entered
    // again.
    game.BallAngle[0] = kBreakAngle;
    game.BallSpeed[0] = kBreakSpeed;
    PlayShot();
    // Compares the tables only; other parts of the game state are not held to be equal.
    EXPECT_EQ(TableFromGame(withListener), TableFromGame(game));
}

// ---------------------------------------------------------------- mixing

TEST(Mixer, DropsSoundsUntilPreparedThenPlaysThemAtTheirLoudness) {
    Mixer mixer;
    // Played before Prepare, this cue is lost, not kept for later.
    mixer.Play({0, SoundKind::BallClick, 1, 1.0f});
    // Filled with ones to show that Mix overwrites the buffer and doesn't add to it.
    std::vector<float> out(256, 1.0f);
    mixer.Mix(out.data(), 256);
    EXPECT_EQ(Peak(out), 0.0f);

    mixer.Prepare(48000, 1);
    mixer.Play({0, SoundKind::BallClick, 1, 0.5f});
    const std::vector<float> take = SynthesizeSound(SoundKind::BallClick, 1, 48000);
    // One channel, so frames and samples are the same number; the extra 100 show what follows the
    // end of the sound.
    out.assign(take.size() + 100, 1.0f);
    mixer.Mix(out.data(), static_cast<int>(out.size()));
    // Every 97th sample is enough to tell the right take, start and loudness.
    for (size_t i = 0; i < take.size(); i += 97)
        EXPECT_NEAR(out[i], take[i] * 0.5f * kMasterLoudness, 1e-6) << i;
    for (size_t i = take.size(); i < out.size(); ++i)
        EXPECT_EQ(out[i], 0.0f) << "silence after the sound, " << i;
    EXPECT_EQ(mixer.Playing(), 0);
}

TEST(Mixer, ManyLoudSoundsAtOnceNeverClip) {
    Mixer mixer;
    mixer.Prepare(44100, 2);
    for (int k = 0; k < 40; ++k)
        mixer.Play({0, k % 2 ? SoundKind::BallClick : SoundKind::PocketDrop, k % kSoundTakes, 1.0f});
    // Room for 4410 frames of two samples each, a tenth of a second.
    std::vector<int16_t> out(2 * 4410);
    mixer.Mix(out.data(), 441);
    // Forty cues were played, but no more than kMixerVoices may sound together.
    EXPECT_EQ(mixer.Playing(), kMixerVoices); // the rest went to the quietest voices
    // The pointer moves by samples, two per frame, while the length is given in frames: 441 are
    // done and 3969 remain.
    mixer.Mix(out.data() + 2 * 441, 4410 - 441);
    int16_t loudest = 0;
    for (size_t i = 0; i < out.size(); i += 2) {
        EXPECT_EQ(out[i], out[i + 1]) << "channels alike";
        loudest = std::max<int16_t>(loudest, static_cast<int16_t>(std::abs(out[i])));
    }
    EXPECT_GT(loudest, 30000); // loud,
    EXPECT_LT(loudest, 32767); // but held below full scale
    // The limiter lets go again: a lone sound afterwards plays at its loudness.
    mixer.Silence();
    std::vector<float> rest(44100);
    // Half a second of silence gives the limiter time to recover; without it the next sound could
    // still be held down.
    mixer.Mix(rest.data(), 22050);
    mixer.Play({0, SoundKind::CueStrike, 0, 0.4f});
    mixer.Mix(rest.data(), 22050);
    // The second Mix has overwritten the silence, so the buffer holds only the lone cue strike.
    EXPECT_NEAR(Peak(std::vector<float>(rest.begin(), rest.begin() + 44100)),
                kSoundPeak * 0.4f * kMasterLoudness, 1e-3);
}

TEST(Mixer, SilenceStopsEverySoundPlayingOrWaiting) {
    Mixer mixer;
    mixer.Prepare(48000, 1);
    mixer.Play({0, SoundKind::PocketDrop, 0, 1.0f});
    std::vector<float> out(480);
    mixer.Mix(out.data(), 480);
    // 480 frames are 10 ms, too short for the drop to have ended, so there is a sound to be cut
    // off.
    EXPECT_EQ(mixer.Playing(), 1);
    mixer.Play({0, SoundKind::PocketDrop, 1, 1.0f});
    // Called with one sound under way and another played but not yet mixed; neither may be heard
    // in the next buffer.
    mixer.Silence();
    mixer.Mix(out.data(), 480);
    EXPECT_EQ(Peak(out), 0.0f);
    EXPECT_EQ(mixer.Playing(), 0);
}

// ---------------------------------------------------------------- the setting

class SoundSettingTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Clears what earlier tests left in the global game before the path is pointed at a new
        // folder.
        game = GameState{};
        folder = test::FreshScratchFolder("sound-setting");
        game.IniPath = (folder / "Velurio.ini").string();
    }
    void TearDown() override { std::filesystem::remove_all(folder); }
    // Raw bytes, so a change in encoding or line ends shows up as well as a change in the text.
    std::string Bytes() const { return test::FileBytes(game.IniPath); }
    std::filesystem::path folder;
};

TEST_F(SoundSettingTest, OnUntilSwitchedOffAndOnlyItsOwnLineChanges) {
    const std::string before =
        Utf8ToGbk("; 设置\r\n[蓝鲸碧波窗口]\r\n标题字体=宋体\r\n窗体皮肤文件=默认\r\n\r\n"
                  "[其他]\r\nx=1\r\n")
            .value();
    // Binary mode keeps each line end as written, and the temporary stream closes at the end of
    // the statement, so the file is complete before it is read.
    std::ofstream(game.IniPath, std::ios::binary) << before;
    // The file has no line for sound yet, and a missing line means on.
    EXPECT_TRUE(SoundWanted());
    EXPECT_EQ(Bytes(), before) << "reading writes nothing";

    RememberSoundWanted(false);
    EXPECT_FALSE(SoundWanted());
    // The new line goes at the end of its own section, ahead of the blank line, and the section
    // after it is untouched.
    const std::string off =
        Utf8ToGbk("; 设置\r\n[蓝鲸碧波窗口]\r\n标题字体=宋体\r\n窗体皮肤文件=默认\r\n声音= 0\r\n"
                  "\r\n[其他]\r\nx=1\r\n")
            .value();
    EXPECT_EQ(Bytes(), off);
    RememberSoundWanted(true);
    EXPECT_TRUE(SoundWanted());
    // Switching back on changes the value in place; the line is neither removed nor written a
    // second time.
    EXPECT_EQ(Bytes(),
              Utf8ToGbk("; 设置\r\n[蓝鲸碧波窗口]\r\n标题字体=宋体\r\n窗体皮肤文件=默认\r\n声音= 1\r\n"
                        "\r\n[其他]\r\nx=1\r\n")
                  .value());
}

} // namespace
} // namespace pool
