#pragma once
// The sound of the shots in the table window: the item 声音 at the end of the
// control menu, ticked while sound is on and remembered in the settings file,
// and the listener that turns every drawn shot into sounds as it plays.

#include <QObject>
#include <QStringList>

#include "rules/Shot.h"
#include "sound/ShotSounds.h"
#include "sound/qt/SoundPlayer.h"

class QAction;
class QMenu;

namespace pool {

// After the window opens, the sound output is opened this much later, so the
// first picture of the window never waits for it.
inline constexpr int kSoundOpenDelayMs = 400;

class ShotSound final : public QObject, public ShotListener {
    Q_OBJECT

  public:
    // Reads the setting from the settings file (game.IniPath).
    explicit ShotSound(QMenu* controlMenu, QStringList modulePlaces = SoundPlayer::DefaultModulePlaces(),
                       QObject* parent = nullptr);
    ~ShotSound() override;

    QAction* MenuItem() const { return item_; }
    bool On() const;
    const SoundPlayer& Player() const { return player_; }

    void ShotStruck(double cueSpeed) override;
    void ShotStepped(int step, const ShotEvents& events, const std::vector<Drop>& drops) override;

  private:
    void Switch(bool on);

    QAction* item_ = nullptr;
    SoundPlayer player_;
    ShotSoundMapper mapper_;
};

} // namespace pool
