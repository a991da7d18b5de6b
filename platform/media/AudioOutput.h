#pragma once

#include "platform/media/MediaBuffers.h"
#include "platform/media/MediaSession.h"

#include <QAudioFormat>
#include <QIODevice>
#include <QObject>

#include <memory>

class QAudioSink;

namespace media {

// Qt's sound system says so when it finds no sound server as it starts, which the player handles
// (the video plays alone): that line stays off the console. Called before the sound system's first use.
void quietNoSoundServer();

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
