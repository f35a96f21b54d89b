#pragma once
// Plays the game's sounds through the sound output module, on a thread of its
// own: opening the device, loading the module and its libraries and feeding
// the samples never hold up the window's thread. Without the module, a device
// or a sound server the player stays silent and says nothing.

#include <QObject>
#include <QStringList>
#include <QThread>
#include <atomic>
#include <memory>

#include "sound/Mixer.h"

namespace pool {

class SoundWorker;

class SoundPlayer final : public QObject {
    Q_OBJECT

  public:
    enum class State {
        Closed,  // not asked to play
        Opening, // the output is being opened
        Playing, // the output takes samples
        Silent,  // asked to play, but there is nothing to play on
    };

    // `modulePlaces`: where to look for the sound output module, in order.
    explicit SoundPlayer(QStringList modulePlaces, QObject* parent = nullptr);
    ~SoundPlayer() override;

    // Open or close the output; both return at once.
    void Start();
    void Stop();
    // Starts a sound; dropped while nothing plays.
    void Play(const SoundCue& cue);

    State CurrentState() const { return state_.load(); }
    const Mixer& TheMixer() const { return *mixer_; }

    // Next to the program, then where an installed copy keeps it.
    static QStringList DefaultModulePlaces();

  private:
    std::shared_ptr<Mixer> mixer_;
    std::shared_ptr<std::atomic<State>> shared_;
    std::atomic<State>& state_;
    QThread thread_;
    SoundWorker* worker_ = nullptr;
};

} // namespace pool
