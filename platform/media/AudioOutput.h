#pragma once

#include "platform/media/MediaBuffers.h"
#include "platform/media/MediaSession.h"

#include <QAudioFormat>
#include <QIODevice>
#include <QObject>

#include <memory>

class QAudioSink;

namespace media {

// The sound device side of playback (main thread): a QAudioSink pulling from the ring the
// audio thread fills. Absent when the machine has no sound device.
class AudioOutput : public QObject {
public:
    // The format the device will be fed, or an invalid format when there is no device.
    static AudioFormatInfo deviceFormat();

    AudioOutput(const AudioFormatInfo &audio, std::shared_ptr<AudioRing> ring, QObject *parent = nullptr);
    ~AudioOutput() override;

    void start();
    void setPaused(bool paused);
    void setMuted(bool muted);

private:
    class RingDevice;
    std::shared_ptr<AudioRing> m_ring;
    RingDevice *m_device = nullptr;
    QAudioSink *m_sink = nullptr;
};

} // namespace media
