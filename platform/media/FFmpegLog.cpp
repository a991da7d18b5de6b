#include "platform/media/FFmpegLog.h"

extern "C" {
#include <libavutil/hwcontext.h>
#include <libavutil/log.h>
}

#include <QDir>
#include <QSet>
#include <QStringList>

#include <cstring>
#include <mutex>
#include <string>

namespace media {

Q_LOGGING_CATEGORY(lcFFmpeg, "zorv.ffmpeg", QtWarningMsg)
Q_LOGGING_CATEGORY(lcMedia, "zorv.media", QtInfoMsg)

namespace {

// Set while this thread probes a device: a missing one makes FFmpeg print errors we expect.
thread_local bool tQuiet = false;

void logLine(void *avcl, int level, const char *fmt, va_list vl) {
    if (tQuiet || level > AV_LOG_DEBUG)
        return;
    const bool warning = level <= AV_LOG_WARNING;
    const bool info = !warning && level <= AV_LOG_INFO;
    if ((warning && !lcFFmpeg().isWarningEnabled()) || (info && !lcFFmpeg().isInfoEnabled()) ||
        (!warning && !info && !lcFFmpeg().isDebugEnabled()))
        return;
    // FFmpeg sends a line in pieces; each thread gathers its own until the newline.
    thread_local std::string pending;
    thread_local int printPrefix = 1;
    char piece[1024];
    av_log_format_line2(avcl, level, fmt, vl, piece, sizeof piece, &printPrefix);
    pending += piece;
    if (pending.empty() || pending.back() != '\n')
        return;
    pending.pop_back();
    if (warning)
        qCWarning(lcFFmpeg, "%s", pending.c_str());
    else if (info)
        qCInfo(lcFFmpeg, "%s", pending.c_str());
    else
        qCDebug(lcFFmpeg, "%s", pending.c_str());
    pending.clear();
}

// libvdpau prints an error of its own (not through FFmpeg's log) when it finds no driver for the
// X server, so VDPAU is tried only where some VDPAU driver is installed.
bool vdpauDriverInstalled() {
    QStringList dirs = {QStringLiteral("/usr/lib/x86_64-linux-gnu/vdpau"),
                        QStringLiteral("/usr/lib/aarch64-linux-gnu/vdpau"),
                        QStringLiteral("/usr/lib64/vdpau"), QStringLiteral("/usr/lib/vdpau")};
    if (qEnvironmentVariableIsSet("VDPAU_DRIVER_PATH"))
        dirs.prepend(qEnvironmentVariable("VDPAU_DRIVER_PATH"));
    for (const QString &dir : dirs)
        for (const QString &file : QDir(dir).entryList({QStringLiteral("libvdpau_*.so*")}, QDir::Files))
            if (!file.startsWith(QLatin1String("libvdpau_trace")))
                return true;
    return false;
}

std::mutex gDevicesMutex;
QSet<int> gMissingDevices; // AVHWDeviceType values that failed to open
bool gToldSoftware = false;

} // namespace

void installFFmpegLog() {
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_callback(logLine); });
}

AVBufferRef *openHardwareDevice(const AVCodec *codec, AVPixelFormat *format) {
    installFFmpegLog();
    QStringList tried;
    for (int i = 0;; ++i) {
        const AVCodecHWConfig *config = avcodec_get_hw_config(codec, i);
        if (!config)
            break;
        if (!(config->methods & AV_CODEC_HW_CONFIG_METHOD_HW_DEVICE_CTX))
            continue;
        tried << QString::fromLatin1(av_hwdevice_get_type_name(config->device_type));
        {
            std::lock_guard lock(gDevicesMutex);
            if (gMissingDevices.contains(int(config->device_type)))
                continue;
        }
        if (config->device_type == AV_HWDEVICE_TYPE_VDPAU && !vdpauDriverInstalled()) {
            std::lock_guard lock(gDevicesMutex);
            gMissingDevices.insert(int(config->device_type));
            continue;
        }
        AVBufferRef *device = nullptr;
        tQuiet = true;
        const int rc = av_hwdevice_ctx_create(&device, config->device_type, nullptr, nullptr, 0);
        tQuiet = false;
        if (rc >= 0) {
            *format = config->pix_fmt;
            return device;
        }
        std::lock_guard lock(gDevicesMutex);
        gMissingDevices.insert(int(config->device_type));
    }
    std::lock_guard lock(gDevicesMutex);
    if (!gToldSoftware) {
        gToldSoftware = true;
        qCInfo(lcMedia, "hardware decoding: no device opened (tried %s); decoding in software",
               tried.isEmpty() ? "none" : qPrintable(tried.join(QStringLiteral(", "))));
    }
    return nullptr;
}

} // namespace media
