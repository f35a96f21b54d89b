#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMessageBox>
#include <QTest>
#include <filesystem>
#include <gtest/gtest.h>

#include "appearance/Ini.h"
#include "sound/SoundSetting.h"
#include "sound/qt/ShotSound.h"
#include "table/GameState.h"
#include "tests/support/FreshMatch.h"
#include "tests/support/RecordingScreen.h"
#include "tests/support/ScratchFolder.h"

namespace pool {
namespace {

constexpr double kBreakAngle = 0x1.999999999999ap-1;

class ShotSoundTest : public ::testing::Test {
  protected:
    void SetUp() override {
        game = GameState{};
        folder = test::FreshScratchFolder("shot-sound");
        game.IniPath = (folder / "Velurio.ini").string();
        menu.addAction(QStringLiteral("瞄准精确度 [低]"));
    }
    void TearDown() override {
        SetShotListener(nullptr);
        std::filesystem::remove_all(folder);
    }

    // Waits (at most ten seconds) until the player has opened or given up.
    static SoundPlayer::State Settled(const ShotSound& sound) {
        (void)QTest::qWaitFor([&] { return sound.Player().CurrentState() != SoundPlayer::State::Opening; },
                              10000);
        return sound.Player().CurrentState();
    }

    static bool AnyMessageBox() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<QMessageBox*>(w) && w->isVisible())
                return true;
        return false;
    }

    std::filesystem::path folder;
    QMenu menu;
};

TEST_F(ShotSoundTest, TheItemEndsTheControlMenuTickedAsTheSettingsSay) {
    {
        ShotSound sound(&menu, {});
        ASSERT_EQ(menu.actions().size(), 3); // the item before, a separator, the sound
        EXPECT_TRUE(menu.actions()[1]->isSeparator());
        EXPECT_EQ(menu.actions().last(), sound.MenuItem());
        EXPECT_EQ(sound.MenuItem()->text(), QStringLiteral("声音"));
        EXPECT_TRUE(sound.MenuItem()->isCheckable());
        EXPECT_TRUE(sound.MenuItem()->isChecked()); // no file: on
        EXPECT_EQ(CurrentShotListener(), &sound);
    }
    EXPECT_EQ(CurrentShotListener(), nullptr);
    EXPECT_FALSE(std::filesystem::exists(game.IniPath)) << "showing the item writes nothing";

    RememberSoundWanted(false);
    QMenu other;
    ShotSound sound(&other, {});
    EXPECT_FALSE(sound.MenuItem()->isChecked());
    EXPECT_EQ(CurrentShotListener(), nullptr) << "a shot without sound runs as it always did";
}

TEST_F(ShotSoundTest, SwitchingTicksRemembersAndListensOnlyWhileOn) {
    ShotSound sound(&menu, {});
    sound.MenuItem()->trigger();
    EXPECT_FALSE(sound.MenuItem()->isChecked());
    EXPECT_FALSE(SoundWanted());
    EXPECT_EQ(GetProfileText(game.IniPath, kIniSection, kKeySound), "0");
    EXPECT_EQ(CurrentShotListener(), nullptr);
    sound.MenuItem()->trigger();
    EXPECT_TRUE(sound.MenuItem()->isChecked());
    EXPECT_TRUE(SoundWanted());
    EXPECT_EQ(CurrentShotListener(), &sound);
}

// No sound server (and no device): the sound output module loads, finds
// nothing to play on and the game goes on silently, the shot unchanged.
TEST_F(ShotSoundTest, WithoutASoundServerTheGamePlaysSilentlyAndSaysNothing) {
    qputenv("PULSE_SERVER", "unix:/nonexistent/pool-sound-test");
    for (const QStringList& places : {QStringList{QStringLiteral(POOL_SOUND_MODULE_FILE)},
                                      QStringList{QStringLiteral("/nonexistent/libdeskpool_sound.so")}}) {
        SCOPED_TRACE(places.first().toStdString());
        test::RecordingScreen screen;
        test::RackFreshMatch();
        ShotSound sound(&menu, places);
        sound.MenuItem()->trigger(); // off
        sound.MenuItem()->trigger(); // and on again: opens at once
        EXPECT_EQ(Settled(sound), SoundPlayer::State::Silent);

        game.BallAngle[0] = kBreakAngle;
        game.BallSpeed[0] = 15;
        const ShotResult shot = PlayShot();
        EXPECT_EQ(shot.steps, 249);
        // Where the golden break leaves the cue ball.
        EXPECT_EQ(game.BallX[0], 0x1.4d8a0781679aep+9);
        EXPECT_EQ(game.BallY[0], 0x1.1e4b51579eefbp+8);
        EXPECT_TRUE(screen.messages.empty());
        EXPECT_FALSE(AnyMessageBox());
    }
}

} // namespace
} // namespace pool
