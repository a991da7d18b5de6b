/*
 * Plays 16-bit samples from an AudioRing on the default output device. deviceFormat() finds a rate
 * and channel count the device accepts, the constructor builds a sink and a read-only device over
 * the ring for such a format, and start() sets the sink pulling. At each pull the device tells the
 * ring how much sound the sink still holds, which the ring's clock needs to know what is being
 * heard.
 */
#include "platform/media/AudioOutput.h"

#include "platform/foundation/PlatformLogging.h"

#include <QAudioDevice>
#include <QAudioSink>
#include <QMediaDevices>

namespace media {

class AudioOutput::RingDevice : public QIODevice {
public:
    RingDevice(std::shared_ptr<AudioRing> ring, QObject *parent)
        : QIODevice(parent), m_ring(std::move(ring)) {}
    void setSink(QAudioSink *sink) { m_sink = sink; }
    bool isSequential() const override { return true; }
    // A fixed amount, whatever the ring holds: AudioRing::read() makes up what is lacking with
    // silence, so a read is never short.
    qint64 bytesAvailable() const override { return 1 << 16; }

protected:
    qint64 readData(char *data, qint64 maxSize) override {
        if (m_sink)
            m_ring->setDeviceBuffered(m_sink->bufferSize() - m_sink->bytesFree());
        return m_ring->read(data, maxSize);
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    std::shared_ptr<AudioRing> m_ring;
    QAudioSink *m_sink = nullptr;
};

void quietNoSoundServer() {
    quietExpectedWarning(QStringLiteral("PulseAudioService: pa_context_connect() failed"));
}

AudioFormatInfo AudioOutput::deviceFormat() {
    quietNoSoundServer();
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull())
        return {};
    QAudioFormat format = device.preferredFormat();
    AudioFormatInfo audio;
    // A device that names no rate gets 48000 Hz, and one with six channels is fed two.
    audio.sampleRate = format.sampleRate() > 0 ? format.sampleRate() : 48000;
    audio.channels = std::clamp(format.channelCount(), 1, 2);
    format.setSampleRate(audio.sampleRate);
    format.setChannelCount(audio.channels);
    format.setSampleFormat(QAudioFormat::Int16);
    if (!device.isFormatSupported(format))
        return {};
    return audio;
}

AudioOutput::AudioOutput(const AudioFormatInfo &audio, std::shared_ptr<AudioRing> ring, QObject *parent)
    : QObject(parent), m_ring(std::move(ring)) {
    QAudioFormat format;
    format.setSampleRate(audio.sampleRate);
    format.setChannelCount(audio.channels);
    format.setSampleFormat(QAudioFormat::Int16);
    m_sink = new QAudioSink(QMediaDevices::defaultAudioOutput(), format, this);
    // Has to come before start(), as a sink already running does not take a new size.
    m_sink->setBufferSize(audio.bytesPerSecond() / 10); // 100 ms in the device
    m_device = new RingDevice(m_ring, this);
    m_device->setSink(m_sink);
    m_device->open(QIODevice::ReadOnly);
}

AudioOutput::~AudioOutput() {
    // The sink was created first and is deleted first among the children, so the device lets go of
    // it beforehand.
    m_device->setSink(nullptr);
    m_sink->stop();
}

void AudioOutput::start() {
    m_sink->start(m_device);
}

void AudioOutput::setPaused(bool paused) {
    if (paused)
        m_sink->suspend();
    else
        m_sink->resume();
}

void AudioOutput::setMuted(bool muted) {
    // Only the volume changes: the sink goes on pulling, so the ring drains and its clock runs on
    // while muted.
    m_sink->setVolume(muted ? 0.0 : 1.0);
}

} // namespace media
