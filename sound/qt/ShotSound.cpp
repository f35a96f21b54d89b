/*
 * Ties the menu item to the sound player and the shot listener. While sound is on, this object is
 * set as the listener, and each stroke and step goes through the mapper, whose cues pass straight
 * to the player. The setting is saved only when the item is triggered.
 */
#include "sound/qt/ShotSound.h"

#include <QAction>
#include <QMenu>
#include <QTimer>

#include "sound/SoundSetting.h"

namespace pool {

ShotSound::ShotSound(QMenu* controlMenu, QStringList modulePlaces, QObject* parent)
    : QObject(parent), player_(std::move(modulePlaces)) {
    controlMenu->addSeparator();
    item_ = controlMenu->addAction(QStringLiteral("声音"));
    item_->setObjectName(QStringLiteral("sound"));
    item_->setCheckable(true);
    item_->setChecked(SoundWanted());
    // setChecked does not emit triggered, so Switch can set the tick without coming back here.
    connect(item_, &QAction::triggered, this, [this](bool on) {
        RememberSoundWanted(on);
        Switch(on);
    });
    if (item_->isChecked()) {
        SetShotListener(this);
        QTimer::singleShot(kSoundOpenDelayMs, this, [this] {
            // The item may have been toggled during the delay.
            if (On() && player_.CurrentState() == SoundPlayer::State::Closed)
                player_.Start();
        });
    }
}

ShotSound::~ShotSound() {
    // Another listener may have been set since; that one stays.
    if (CurrentShotListener() == this)
        SetShotListener(nullptr);
}

bool ShotSound::On() const {
    return item_->isChecked();
}

void ShotSound::Switch(bool on) {
    item_->setChecked(on);
    if (on) {
        SetShotListener(this);
        player_.Start();
    } else {
        if (CurrentShotListener() == this)
            SetShotListener(nullptr);
        player_.Stop();
    }
}

void ShotSound::ShotStruck(double cueSpeed) {
    for (const SoundCue& cue : mapper_.Stroke(cueSpeed))
        player_.Play(cue);
}

void ShotSound::ShotStepped(int step, const ShotEvents& events, const std::vector<Drop>& drops) {
    for (const SoundCue& cue : mapper_.Step(step, events, drops))
        player_.Play(cue);
}

} // namespace pool
