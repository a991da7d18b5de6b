#pragma once

#include "platform/media/FFmpegHandles.h"

#include <QLoggingCategory>

namespace media {

// FFmpeg's own log goes through the category zorv.ffmpeg: warnings and errors show, its
// information and debug lines only when asked for (QT_LOGGING_RULES='zorv.ffmpeg.info=true' or
// 'zorv.ffmpeg.debug=true'). Our own lines are zorv.media's.
Q_DECLARE_LOGGING_CATEGORY(lcFFmpeg)
Q_DECLARE_LOGGING_CATEGORY(lcMedia)

// Routes FFmpeg's log as above; later calls do nothing. Any thread.
void installFFmpegLog();

// What FFmpeg's log told of the connections the calling thread made. A session makes all of its
// own on its reading thread, and reads this there to tell how its link failed.
struct LinkNews {
    bool connected = false; // the last connection tried was made
    int httpStatus = 0;     // the status of the last HTTP answer over it (0: none yet)
};
LinkNews linkNewsOfThisThread();

// Whether the VDPAU driver libvdpau would load for this process is installed (it prints its own
// complaint, past FFmpeg's log, when it is not). Any thread.
bool vdpauDriverInstalled();

// A hardware device for the codec, or null for software decoding (format then untouched). Each
// kind of device is tried once per run, with FFmpeg's complaints about a missing one kept quiet;
// when none works, one line says so, once. Any thread.
AVBufferRef *openHardwareDevice(const AVCodec *codec, AVPixelFormat *format);

} // namespace media
