// The sound output module: the default device through a QAudioSink that is
// kept topped up with the game's mixed samples.
#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QIODevice>
#include <QMediaDevices>
#include <QTimer>
#include <QtGlobal>
#include <vector>

#include "sound/qt/module/SoundModule.h"

namespace {

// The sink's buffer: short, for sounds that follow the balls closely, yet
// long enough to ride out a busy moment of the machine. It is topped up every
// few milliseconds with exactly as much as it has room for, so a sound
// started now is heard after at most one buffer.
constexpr int kBufferMilliseconds = 30;
constexpr int kTopUpMilliseconds = 5;
constexpr int kPreferredRate = 48000;

class Output final : public QObject {
  public:
    Output(const PoolSoundHost& host, const QAudioDevice& device, const QAudioFormat& format)
        : host_(host), format_(format), sink_(device, format) {
        sink_.setBufferSize(format.bytesForDuration(kBufferMilliseconds * 1000));
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setInterval(kTopUpMilliseconds);
        QObject::connect(&timer_, &QTimer::timeout, this, [this] { TopUp(); });
    }
    ~Output() override {
        timer_.stop();
        sink_.stop();
    }

    bool Start() {
        io_ = sink_.start();
        if (!io_ || sink_.error() != QAudio::NoError || sink_.state() == QAudio::StoppedState)
            return false;
        TopUp();
        timer_.start();
        return true;
    }

  private:
    void TopUp() {
        const int frameBytes = format_.bytesPerFrame();
        const int frames = static_cast<int>(sink_.bytesFree() / frameBytes);
        if (frames <= 0 || !io_)
            return;
        bytes_.resize(static_cast<size_t>(frames) * static_cast<size_t>(frameBytes));
        if (format_.sampleFormat() == QAudioFormat::Float)
            host_.mixFloat(host_.context, reinterpret_cast<float*>(bytes_.data()), frames);
        else
            host_.mix16(host_.context, reinterpret_cast<int16_t*>(bytes_.data()), frames);
        io_->write(bytes_.data(), static_cast<qint64>(bytes_.size()));
    }

    PoolSoundHost host_;
    QAudioFormat format_;
    QAudioSink sink_;
    QIODevice* io_ = nullptr;
    QTimer timer_;
    std::vector<char> bytes_;
};

// Without a sound server the sound system says so on the error output;
// the game plays silently then, so that line is left out while opening.
QtMessageHandler previousHandler = nullptr;
void QuietAboutTheServer(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (message.startsWith(QLatin1String("PulseAudioService")))
        return;
    if (previousHandler)
        previousHandler(type, context, message);
    else
        qt_message_output(type, context, message);
}

} // namespace

extern "C" Q_DECL_EXPORT void* pool_sound_open(const PoolSoundHost* host) {
    previousHandler = qInstallMessageHandler(QuietAboutTheServer);
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    qInstallMessageHandler(previousHandler);
    if (device.isNull())
        return nullptr;
    // One channel of 16-bit samples; otherwise the device's own format, with
    // the mixer writing every channel alike.
    QAudioFormat format;
    format.setSampleRate(kPreferredRate);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    if (!device.isFormatSupported(format)) {
        format = device.preferredFormat();
        if (format.sampleFormat() != QAudioFormat::Float)
            format.setSampleFormat(QAudioFormat::Int16);
        if (!device.isFormatSupported(format) || format.sampleRate() <= 0 || format.channelCount() <= 0)
            return nullptr;
    }
    host->prepare(host->context, format.sampleRate(), format.channelCount());
    auto* output = new Output(*host, device, format);
    if (!output->Start()) {
        delete output;
        return nullptr;
    }
    return output;
}

extern "C" Q_DECL_EXPORT void pool_sound_close(void* output) {
    delete static_cast<Output*>(output);
}
