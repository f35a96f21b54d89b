/*
 * Runs the sound output on a worker thread and reports its progress through one atomic state.
 * Start and Stop queue Open and Close on the worker, which runs them one after another in the
 * order queued. Cues skip that queue and go directly to the mixer, which the module reaches
 * through plain C callbacks. The worker shares ownership of mixer and state, so both stay valid
 * while it closes the output.
 */
#include "sound/qt/SoundPlayer.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>

#include "sound/qt/module/SoundModule.h"

namespace pool {

// Lives on the player's thread: loads the module once, opens and closes the output.
class SoundWorker final : public QObject {
  public:
    SoundWorker(QStringList places, std::shared_ptr<Mixer> mixer,
                std::shared_ptr<std::atomic<SoundPlayer::State>> state)
        : places_(std::move(places)), mixer_(std::move(mixer)), state_(std::move(state)) {
        host_.context = mixer_.get();
        host_.prepare = [](void* context, int sampleRate, int channels) {
            static_cast<Mixer*>(context)->Prepare(sampleRate, channels);
        };
        // Lambdas without captures convert to the plain function pointers the C struct needs; the
        // type of out picks the Mix overload.
        host_.mix16 = [](void* context, int16_t* out, int frames) {
            static_cast<Mixer*>(context)->Mix(out, frames);
        };
        host_.mixFloat = [](void* context, float* out, int frames) {
            static_cast<Mixer*>(context)->Mix(out, frames);
        };
    }
    ~SoundWorker() override { Close(); }

    void Open() {
        // Start has already stored Opening, so a second Start must put Playing back even though
        // the output is open.
        if (output_) {
            state_->store(SoundPlayer::State::Playing);
            return;
        }
        // A failed load leaves open_ null, so the next Start searches the places again.
        if (!open_ && !Load()) {
            state_->store(SoundPlayer::State::Silent);
            return;
        }
        output_ = open_(&host_);
        state_->store(output_ ? SoundPlayer::State::Playing : SoundPlayer::State::Silent);
    }

    void Close() {
        if (output_)
            close_(output_);
        output_ = nullptr;
        state_->store(SoundPlayer::State::Closed);
    }

  private:
    bool Load() {
        for (const QString& place : places_) {
            library_.setFileName(place);
            if (!library_.load())
                continue;
            open_ = reinterpret_cast<PoolSoundOpen>(library_.resolve(POOL_SOUND_OPEN));
            close_ = reinterpret_cast<PoolSoundClose>(library_.resolve(POOL_SOUND_CLOSE));
            if (open_ && close_)
                return true;
            // Both are reset together, since Open takes a non-null open_ as proof that close_ is
            // there too.
            open_ = nullptr;
            close_ = nullptr;
        }
        return false;
    }

    QStringList places_;
    std::shared_ptr<Mixer> mixer_;
    std::shared_ptr<std::atomic<SoundPlayer::State>> state_;
    PoolSoundHost host_{};
    // Loaded once and kept: Qt Multimedia is not made to be unloaded.
    QLibrary library_;
    PoolSoundOpen open_ = nullptr;
    PoolSoundClose close_ = nullptr;
    void* output_ = nullptr;
};

SoundPlayer::SoundPlayer(QStringList modulePlaces, QObject* parent)
    : QObject(parent), mixer_(std::make_shared<Mixer>()),
      shared_(std::make_shared<std::atomic<State>>(State::Closed)), state_(*shared_) {
    // Created without a parent, because a QObject that has one cannot move to another thread.
    worker_ = new SoundWorker(std::move(modulePlaces), mixer_, shared_);
    worker_->moveToThread(&thread_);
    connect(&thread_, &QThread::finished, worker_, &QObject::deleteLater);
    thread_.setObjectName(QStringLiteral("sound"));
}

SoundPlayer::~SoundPlayer() {
    if (thread_.isRunning()) {
        // The worker closes the output on its own thread as it goes.
        thread_.quit();
        // The thread must have ended before thread_ is destroyed as a member.
        thread_.wait();
    } else {
        // A thread that never ran emits no finished signal, so deleteLater would not free the
        // worker.
        delete worker_;
    }
}

void SoundPlayer::Start() {
    if (!thread_.isRunning())
        thread_.start(QThread::HighPriority);
    // Stored before queuing: the other way round, this could overwrite the result the worker has
    // already stored.
    state_.store(State::Opening);
    QMetaObject::invokeMethod(
        worker_, [worker = worker_] { worker->Open(); }, Qt::QueuedConnection);
}

void SoundPlayer::Stop() {
    // Sounds are forgotten at once, while the state turns Closed only when the worker reaches
    // Close.
    mixer_->Silence();
    if (!thread_.isRunning())
        return;
    QMetaObject::invokeMethod(
        worker_, [worker = worker_] { worker->Close(); }, Qt::QueuedConnection);
}

void SoundPlayer::Play(const SoundCue& cue) {
    mixer_->Play(cue);
}

QStringList SoundPlayer::DefaultModulePlaces() {
    const QString folder = QCoreApplication::applicationDirPath();
    return {folder + QStringLiteral("/" POOL_SOUND_MODULE_NAME),
            QDir::cleanPath(folder +
                            QStringLiteral("/" POOL_SOUND_MODULE_FROM_PROGRAM "/" POOL_SOUND_MODULE_NAME))};
}

} // namespace pool
