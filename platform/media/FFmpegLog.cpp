#include "platform/media/FFmpegLog.h"

extern "C" {
#include <libavutil/hwcontext.h>
#include <libavutil/log.h>
}

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QStringList>

#include <cctype>
#include <chrono>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <string_view>

namespace media {

Q_LOGGING_CATEGORY(lcFFmpeg, "zorv.ffmpeg", QtWarningMsg)
Q_LOGGING_CATEGORY(lcMedia, "zorv.media", QtInfoMsg)

namespace {

// Set while this thread probes a device: a missing one makes FFmpeg print errors we expect.
thread_local bool tQuiet = false;

// While the service is away the player's way back tries again and again, and each attempt's
// connection fails: FFmpeg says so at every one ("Connection to tcp://... failed: Connection
// refused", "Failed to reload playlist 0"). A failure of the network's own (a connection, HTTP,
// TLS, the HLS playlist) is told once per outage: the same line again only after FFmpeg has
// connected somewhere since.
std::mutex gOutageMutex;
std::set<std::string> gToldInOutage; // lines told since the last connection, without addresses
constexpr size_t kMaxToldInOutage = 256;

const char *contextName(void *avcl) {
    const AVClass *avClass = avcl ? *static_cast<const AVClass *const *>(avcl) : nullptr;
    if (!avClass)
        return "";
    return avClass->item_name ? avClass->item_name(avcl) : avClass->class_name;
}

bool isNetworkContext(const char *name) {
    for (const char *network : {"tcp", "tls", "http", "https", "hls"})
        if (std::strcmp(name, network) == 0)
            return true;
    return false;
}

void connected() {
    std::lock_guard lock(gOutageMutex);
    gToldInOutage.clear();
}

// Whether `line` of a network context was told already in this outage; remembers it when not.
bool toldInOutage(const std::string &line) {
    // The same failure of another attempt differs only in its contexts' addresses ("[tcp @ 0x...]").
    std::string key = line;
    for (size_t at = key.find(" @ 0x"); at != std::string::npos; at = key.find(" @ 0x", at)) {
        size_t end = at + 5;
        while (end < key.size() && std::isxdigit(static_cast<unsigned char>(key[end])))
            ++end;
        key.erase(at, end - at);
    }
    std::lock_guard lock(gOutageMutex);
    if (gToldInOutage.size() >= kMaxToldInOutage)
        gToldInOutage.clear();
    return !gToldInOutage.insert(std::move(key)).second;
}

bool startsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

// FFmpeg's HTTP reader reports a live stream's end, whose length is unknown, as a stream that
// ended before its last byte, of the largest size there is ("Stream ends prematurely at 1234,
// should be 18446744073709551615"): the connection of a live stream was cut. That, in our words;
// empty for any other line.
std::string liveCutInOurWords(std::string_view line) {
    static constexpr std::string_view prematureEnd = "Stream ends prematurely at ";
    static constexpr std::string_view unknownEnd = ", should be 18446744073709551615";
    const size_t at = line.find(prematureEnd);
    if (at == std::string_view::npos || !line.ends_with(unknownEnd))
        return {};
    const size_t from = at + prematureEnd.size();
    return "the live stream's connection was cut after " +
           std::string(line.substr(from, line.size() - unknownEnd.size() - from)) + " bytes";
}

// FFmpeg's other lines that reach the user in the run of things, in our words; empty for any
// other line:
//  - the demuxer marks the packet a cut ends within as corrupt ("Packet corrupt (stream = 1,
//    dts = 5183)."), as it does one with data lost on the way;
//  - a connection the service's host refused or did not answer ("Connection to
//    tcp://127.0.0.1:8080 failed: Connection refused");
//  - an HLS playlist that could not be fetched again ("Failed to reload playlist 0").
std::string inOurWords(std::string_view context, std::string_view line) {
    // Past the contexts' names FFmpeg puts first ("[flv @ 0x55d0c3a0] ").
    while (startsWith(line, "[")) {
        const size_t end = line.find("] ");
        if (end == std::string_view::npos)
            break;
        line.remove_prefix(end + 2);
    }
    static constexpr std::string_view corrupt = "Packet corrupt (stream = ";
    if (startsWith(line, corrupt)) {
        const std::string_view rest = line.substr(corrupt.size());
        const size_t comma = rest.find(", dts = ");
        const size_t close = rest.find(')');
        if (comma != std::string_view::npos && close != std::string_view::npos && comma < close)
            return "a packet of the stream came incomplete (track " + std::string(rest.substr(0, comma)) +
                   ", time stamp " + std::string(rest.substr(comma + 8, close - comma - 8)) + ")";
    }
    static constexpr std::string_view connection = "Connection to ";
    static constexpr std::string_view failed = " failed: ";
    if (context == "tcp" && startsWith(line, connection)) {
        const size_t at = line.find(failed);
        if (at != std::string_view::npos) {
            std::string_view address = line.substr(connection.size(), at - connection.size());
            if (startsWith(address, "tcp://"))
                address.remove_prefix(6);
            address = address.substr(0, address.find('?'));
            std::string reason(line.substr(at + failed.size()));
            if (!reason.empty())
                reason[0] = char(std::tolower(static_cast<unsigned char>(reason[0])));
            return "could not connect to " + std::string(address) + " (" + reason + ")";
        }
    }
    static constexpr std::string_view reload = "Failed to reload playlist ";
    if (context == "hls" && startsWith(line, reload))
        return "could not fetch the live playlist again (playlist " +
               std::string(line.substr(reload.size())) + ")";
    return {};
}

thread_local LinkNews tLinkNews;

// FFmpeg tells of each connection it tries and makes (in its verbose lines) and of each HTTP
// answer's status (in its trace): noted whatever the log shows.
void noteLinkNews(void *avcl, int level, const char *fmt, va_list vl) {
    if (!fmt)
        return;
    if (level == AV_LOG_VERBOSE && std::strncmp(fmt, "Starting connection attempt to ", 31) == 0) {
        tLinkNews = {};
    } else if (level == AV_LOG_VERBOSE && std::strncmp(fmt, "Successfully connected to ", 26) == 0) {
        tLinkNews.connected = true;
        connected();
    } else if (level == AV_LOG_TRACE && std::strcmp(fmt, "http_code=%d\n") == 0) {
        const char *context = contextName(avcl);
        if (std::strcmp(context, "http") == 0 || std::strcmp(context, "https") == 0) {
            va_list args;
            va_copy(args, vl);
            tLinkNews.httpStatus = va_arg(args, int);
            va_end(args);
        }
    }
}

void logLine(void *avcl, int level, const char *fmt, va_list vl) {
    noteLinkNews(avcl, level, fmt, vl);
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
    // A reader that finds its stream cut says so for the read that found it and again when the
    // demuxer asks whether the stream has ended (that reads once more): the same line of the same
    // context right after is that repeat, and says nothing new.
    thread_local const void *lastContext = nullptr;
    thread_local std::string lastLine;
    thread_local std::chrono::steady_clock::time_point lastTime;
    const auto now = std::chrono::steady_clock::now();
    const bool repeat =
        avcl == lastContext && pending == lastLine && now - lastTime < std::chrono::seconds(1);
    lastContext = avcl;
    lastLine = pending;
    lastTime = now;
    const char *context = contextName(avcl);
    // Every cut is told: a cut is no outage.
    const std::string cut = warning ? liveCutInOurWords(pending) : std::string();
    if (repeat || (cut.empty() && warning && isNetworkContext(context) && toldInOutage(pending))) {
        pending.clear();
        return;
    }
    const std::string ours = !cut.empty() ? cut : warning ? inOurWords(context, pending) : std::string();
    if (!ours.empty())
        qCWarning(lcMedia, "%s", ours.c_str());
    else if (warning)
        qCWarning(lcFFmpeg, "%s", pending.c_str());
    else if (info)
        qCInfo(lcFFmpeg, "%s", pending.c_str());
    else
        qCDebug(lcFFmpeg, "%s", pending.c_str());
    pending.clear();
}

} // namespace

// libvdpau prints an error of its own on standard error (past FFmpeg's log) when the driver it
// picks is missing: "Failed to open VDPAU backend libvdpau_nvidia.so: ...". It picks the one
// VDPAU_DRIVER names, else the one the X server names over DRI2, else "nvidia"; servers without
// DRI2 (Xvfb, XWayland, NVIDIA's) name none. So VDPAU is asked only when the driver of that
// choice, without asking the server, is installed: on a server that names another driver, VDPAU
// is then left out unless both are there (FFmpeg tries VA-API, which such machines decode with,
// first).
bool vdpauDriverInstalled() {
    QString driver = qEnvironmentVariable("VDPAU_DRIVER");
    if (driver.isEmpty() || driver.contains(QLatin1Char('/')))
        driver = QStringLiteral("nvidia");
    QStringList dirs = {QStringLiteral("/usr/lib/x86_64-linux-gnu/vdpau"),
                        QStringLiteral("/usr/lib/aarch64-linux-gnu/vdpau"),
                        QStringLiteral("/usr/lib64/vdpau"), QStringLiteral("/usr/lib/vdpau")};
    if (qEnvironmentVariableIsSet("VDPAU_DRIVER_PATH"))
        dirs.prepend(qEnvironmentVariable("VDPAU_DRIVER_PATH"));
    const QString file = QStringLiteral("libvdpau_%1.so.1").arg(driver);
    for (const QString &dir : dirs)
        if (QFileInfo(QDir(dir).filePath(file)).isFile())
            return true;
    return false;
}

namespace {

std::mutex gDevicesMutex;
QSet<int> gMissingDevices; // AVHWDeviceType values that failed to open
bool gToldSoftware = false;

} // namespace

LinkNews linkNewsOfThisThread() {
    return tLinkNews;
}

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
