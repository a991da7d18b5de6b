#include "platform/media/MediaSession.h"

#include "platform/foundation/Allocator.h"
#include "platform/media/FFmpegLog.h"
#include "platform/media/MediaPlayerNotifications.h"
#include "platform/media/PictureConverter.h"

extern "C" {
#include <libavutil/hwcontext.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libavutil/time.h>
}

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <deque>
#include <limits>
#include <vector>

namespace media {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// The queue must stay empty this long before the player calls the buffer empty: live data
// arrives in bursts, and a short gap is not a stall.
constexpr double kStallAfter_s = 0.3;
// Data needed after a stall before playing on.
constexpr double kRefill_s = 0.5;
// How long a stalled video thread sleeps at most between looks whether it is stopping (a stop
// wakes it at once through the queue).
constexpr std::chrono::milliseconds kStalledWait{250};
// A picture this much later than the clock is dropped (unless none was shown for a while).
constexpr double kLateDrop_s = 0.2;
// A jump in time stamps larger than this is a new timeline (looped clip, server cut), not drift.
constexpr double kDiscontinuity_s = 1.0;
// Safety cap per queue, whatever the stream's rate.
constexpr qint64 kMaxQueueBytes = 48 * 1024 * 1024;
// Connections one open may make. An HLS open fetches the master playlist and every variant's
// playlist each over a connection of its own, then the first segment of each; a playlist that
// names playlists without end (itself, say) stops here, with its memory, instead of being
// followed as long as it answers.
constexpr int kMaxOpenRequests = 64;
// The FLV header's flag for video (the demuxer exports the flags of streams not yet seen).
constexpr int64_t kFlvHeaderHasVideo = 0x01;

qint64 monotonic_ns() {
    using namespace std::chrono;
    return duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
}

double seconds(int64_t ts, AVRational tb) {
    return ts == AV_NOPTS_VALUE ? kNaN : double(ts) * av_q2d(tb);
}

// A stream with a duration of its own is a recording, whether its server offers ranges or not:
// an HLS playlist that declares its end, a file's header. A duration only guessed from the bit
// rate and the size of the answer (an MPEG-TS or a playlist read over plain HTTP) says nothing.
bool isRecording(const AVFormatContext *ctx) {
    if (ctx->duration == AV_NOPTS_VALUE || ctx->duration <= 0)
        return false;
    const bool seekable = ctx->pb && (ctx->pb->seekable & AVIO_SEEKABLE_NORMAL);
    return seekable || ctx->duration_estimation_method != AVFMT_DURATION_FROM_BITRATE;
}

// The address's whole answer was read: its length was known and reached (an MP4 whose index
// comes after its media, from a server without ranges, is read to its end before anything plays).
// A playlist's own answer says nothing of its segments.
bool wholeAnswerRead(AVFormatContext *ctx) {
    if (!ctx->pb || std::strcmp(ctx->iformat->name, "hls") == 0)
        return false;
    const int64_t size = avio_size(ctx->pb);
    return size > 0 && ctx->pb->bytes_read >= size;
}

// The stream's server could not be reached or could not serve: worth trying again. A 5xx comes
// from whatever stands in front of a server that went away (a proxy's 502, 503 or 504).
bool isConnectionError(int err) {
    switch (err) {
    case AVERROR_HTTP_SERVER_ERROR:
    case AVERROR(ECONNREFUSED):
    case AVERROR(ETIMEDOUT):
    case AVERROR(EHOSTUNREACH):
    case AVERROR(ENETUNREACH):
    case AVERROR(ENETDOWN):
    case AVERROR(ECONNRESET):
    case AVERROR(ECONNABORTED):
    case AVERROR(EPIPE):
    case AVERROR(EIO):
        return true;
    default:
        return false;
    }
}

enum AVPixelFormat pickHardwareFormat(AVCodecContext *ctx, const enum AVPixelFormat *formats) {
    const auto wanted = static_cast<AVPixelFormat>(reinterpret_cast<intptr_t>(ctx->opaque));
    for (const enum AVPixelFormat *f = formats; *f != AV_PIX_FMT_NONE; ++f) {
        if (*f == wanted)
            return *f;
    }
    // The device cannot take this stream: decode in software.
    for (const enum AVPixelFormat *f = formats; *f != AV_PIX_FMT_NONE; ++f) {
        const AVPixFmtDescriptor *d = av_pix_fmt_desc_get(*f);
        if (d && !(d->flags & AV_PIX_FMT_FLAG_HWACCEL))
            return *f;
    }
    return formats[0];
}

} // namespace

struct MediaSession::Decoder {
    CodecContextPtr ctx;
    AVStream *stream = nullptr;
    AVPixelFormat hwFormat = AV_PIX_FMT_NONE;
    BufferRefPtr hwDevice;
};

// ---- life

MediaSession::MediaSession(SessionConfig config, EventSink sink)
    : m_config(std::move(config)), m_sink(std::move(sink)) {}

MediaSession::~MediaSession() {
    requestStop();
    join();
}

void MediaSession::start() {
    m_demuxThread = std::thread([this] { runDemux(); });
}

void MediaSession::requestStop() {
    {
        std::lock_guard lock(m_sinkMutex);
        m_sink = nullptr;
    }
    m_abort.store(true);
    m_videoQueue.abort();
    m_audioQueue.abort();
    if (m_config.audioRing)
        m_config.audioRing->abort();
    m_pauseCond.notify_all();
}

void MediaSession::join() {
    // The demux thread owns the decode threads and joins them before it ends.
    std::lock_guard lock(m_joinMutex);
    if (m_demuxThread.joinable())
        m_demuxThread.join();
}

void MediaSession::setPaused(bool paused) {
    m_paused.store(paused);
    m_wallClock.setPaused(paused);
    m_pauseCond.notify_all();
}

void MediaSession::emitEvent(const SessionEvent &event) {
    std::lock_guard lock(m_sinkMutex);
    if (m_sink && !m_abort.load())
        m_sink(event);
}

// The link's failures told apart, for the words the player shows: only a connection that could
// not be made, or a server that could not serve, is the network's; a connection made that then
// brought nothing for its time-out is the stream's silence, and an address that sent the reader
// round until it gave up is a loop of redirects. (A slow link that keeps bringing bytes never
// times out: every byte moves the deadline on.)
int MediaSession::failureCode(int rc) const {
    const LinkNews link = linkNewsOfThisThread();
    if (link.httpStatus >= 300 && link.httpStatus < 400)
        return MediaError::TooManyRedirects; // FFmpeg follows on at once unless it gave up
    const bool timedOut = m_timedOut.load() || rc == AVERROR(ETIMEDOUT);
    if (timedOut && link.connected)
        return MediaError::StreamSilent;
    return (timedOut || isConnectionError(rc)) ? MediaError::ConnectionFailed : rc;
}

void MediaSession::fail(int error) {
    if (m_abort.load() || m_failed.exchange(true))
        return;
    SessionEvent e;
    e.kind = SessionEvent::Kind::Failed;
    e.error = error;
    emitEvent(e);
}

int MediaSession::interruptCallback(void *opaque) {
    auto *self = static_cast<MediaSession *>(opaque);
    if (self->m_abort.load())
        return 1;
    if (self->m_opening.load())
        self->noteOpenProgress();
    const qint64 deadline = self->m_deadline_ns.load();
    if (deadline != 0 && monotonic_ns() > deadline) {
        self->m_timedOut.store(true);
        return 1;
    }
    return 0;
}

void MediaSession::noteOpenProgress() {
    int64_t bytes = m_closedInputBytes;
    for (const AVIOContext *pb : m_openInputs)
        bytes += pb->bytes_read;
    if (bytes != m_openBytesSeen) {
        m_openBytesSeen = bytes;
        armDeadline(m_config.connectTimeout_s);
    }
}

int MediaSession::trackedIoOpen(AVFormatContext *s, AVIOContext **pb, const char *url, int flags,
                                AVDictionary **options) {
    auto *self = static_cast<MediaSession *>(s->opaque);
    if (!self->m_opening.load())
        return self->m_defaultIoOpen(s, pb, url, flags, options);
    if (++self->m_openRequests > kMaxOpenRequests) {
        self->m_openRequestsRefused.store(true);
        return AVERROR(EMLINK);
    }
    // An HLS open's requests ask to keep their connection, although HLS itself still closes each
    // after use at this point (so that every playlist request comes through here, counted): the
    // first segment's connection then carries the segments that follow, as a browser fetches
    // them, instead of each paying for a new one (a round trip or two on a slow link).
    if (options && s->iformat && std::strcmp(s->iformat->name, "hls") == 0 &&
        std::strncmp(url, "http", 4) == 0)
        av_dict_set(options, "multiple_requests", "1", 0);
    const int rc = self->m_defaultIoOpen(s, pb, url, flags, options);
    if (rc >= 0 && *pb)
        self->m_openInputs.push_back(*pb);
    return rc;
}

int MediaSession::trackedIoClose(AVFormatContext *s, AVIOContext *pb) {
    auto *self = static_cast<MediaSession *>(s->opaque);
    if (self->m_opening.load()) {
        const auto it = std::find(self->m_openInputs.begin(), self->m_openInputs.end(), pb);
        if (it != self->m_openInputs.end()) {
            self->m_closedInputBytes += pb->bytes_read;
            self->m_openInputs.erase(it);
        }
    }
    return self->m_defaultIoClose(s, pb);
}

ReadPacing::Now MediaSession::pacing() const {
    ReadPacing::Now now;
    now.pictureShown = m_pictureShown.load();
    const qint64 ended = m_stallEnded_ns.load();
    now.starved = m_stalled.load() ||
                  (ended != 0 && double(monotonic_ns() - ended) / 1e9 < ReadPacing::kStarvedSeconds);
    now.ahead_s = m_video ? m_videoQueue.duration_s() : m_audioQueue.duration_s();
    return now;
}

bool MediaSession::waitOrStop(double seconds) {
    std::unique_lock lock(m_pauseMutex);
    return !m_pauseCond.wait_for(lock, std::chrono::duration<double>(seconds),
                                 [this] { return m_abort.load(); });
}

void MediaSession::armDeadline(double seconds) {
    m_deadline_ns.store(monotonic_ns() + qint64(seconds * 1e9));
}

MediaPlayerStatistics MediaSession::statistics() const {
    MediaPlayerStatistics s;
    s.currentPlaybackTime_s = m_currentPts_s.load();
    s.duration_s = m_duration_s.load();
    s.maxBufferTime_s = m_config.maxBuffer_s;
    s.bufferEmptyCount = m_bufferEmptyCount.load();
    s.bufferEmptyDuration_s = m_bufferEmpty_s.load();
    const double videoBuffered = m_videoQueue.duration_s();
    const double audioBuffered = m_audioQueue.duration_s();
    s.playableDuration_s = s.currentPlaybackTime_s + std::max(videoBuffered, audioBuffered);
    s.qos.audioBufferByteLength = int(m_audioQueue.bytes());
    s.qos.audioBufferTimeLength_ms = int(audioBuffered * 1000);
    s.qos.audioTotalDataSize = m_audioBytes.load();
    s.qos.videoBufferByteLength = int(m_videoQueue.bytes());
    s.qos.videoBufferTimeLength_ms = int(videoBuffered * 1000);
    s.qos.videoTotalDataSize = m_videoBytes.load();
    s.qos.totalDataSize = s.qos.audioTotalDataSize + s.qos.videoTotalDataSize;
    return s;
}

// ---- opening

bool MediaSession::open(AVFormatContext *&ctxOut, int &error) {
    installFFmpegLog();
    const QString host = StreamAddress::hostToResolve(m_config.url);
    if (!host.isEmpty()) {
        const auto resolve = m_config.resolver
                                 ? m_config.resolver
                                 : StreamAddress::HostResolver(StreamAddress::resolveWithSystem);
        if (!resolve(host)) {
            error = MediaError::HostNotResolved;
            return false;
        }
    }
    if (m_abort.load())
        return false;

    FormatContextPtr unopened(avformat_alloc_context());
    AVFormatContext *ctx = unopened.get();
    if (!ctx) {
        error = AVERROR(ENOMEM);
        return false;
    }
    ctx->interrupt_callback = {&MediaSession::interruptCallback, this};
    ctx->opaque = this;
    m_defaultIoOpen = ctx->io_open;
    ctx->io_open = &MediaSession::trackedIoOpen;
    m_defaultIoClose = ctx->io_close2;
    ctx->io_close2 = &MediaSession::trackedIoClose;
    av_opt_set(ctx, "protocol_whitelist", StreamAddress::kProtocolWhitelist, 0);
    Dictionary options;
    options.setInt("rw_timeout", (long long)(m_config.readTimeout_s * 1e6));
    // A live picture is wanted at once: look at little data before playing.
    options.setInt("probesize", 65536);
    options.setInt("analyzeduration", 400000);
    options.setInt("fpsprobesize", 0);
    options.setInt("reconnect", 0);
    options.set("rtmp_live", "live");
    // While the playlists are read every request is a connection of its own, which
    // trackedIoOpen counts; the segments then keep theirs (below). The first segment is fetched
    // alone: fetching the next beside it would hold it up for that request's answer and share
    // the link with it. Playing fetches ahead again.
    options.setInt("http_persistent", 0);
    options.setInt("http_multiple", 0);
    options.set("user_agent", "zorv");

    // The open has no deadline of its own: it fails after connectTimeout_s without a byte
    // (interruptCallback moves the deadline on with every byte), so a slow first segment is
    // waited for while it comes.
    m_opening.store(true);
    armDeadline(m_config.connectTimeout_s);
    const QByteArray url = m_config.url.toString(QUrl::FullyEncoded).toUtf8();
    auto openError = [this](int rc) {
        return m_openRequestsRefused.load() ? AVERROR_INVALIDDATA : failureCode(rc);
    };
    auto endOpening = [this] {
        m_opening.store(false);
        m_openInputs.clear();
    };
    // The address's own connection is opened here, not by avformat_open_input, which would free
    // it on failure while its progress is still being counted; the context leaves it to m_input.
    // (FFmpeg's own opener compares each address with the context's, so that is set meanwhile.)
    ctx->url = av_strdup(url.constData());
    AVIOContext *input = nullptr;
    int rc = ctx->url ? ctx->io_open(ctx, &input, url.constData(), AVIO_FLAG_READ, options.address())
                      : AVERROR(ENOMEM);
    av_freep(&ctx->url);
    m_input.reset(input);
    if (rc < 0) {
        endOpening();
        error = openError(rc);
        return false;
    }
    // The container is found first, on the connection itself: a stream is then read through the
    // pacing of its reads; a playlist is not (its own answer is read once, its segments come over
    // connections of their own, and it takes its options for them from the connection it reads).
    const AVInputFormat *format = nullptr;
    rc = av_probe_input_buffer2(input, &format, url.constData(), ctx, 0, 0);
    if (rc < 0) {
        endOpening();
        error = openError(rc);
        return false;
    }
    ctx->pb = input;
    if (std::strcmp(format->name, "hls") != 0) {
        m_paced = std::make_unique<PacedInput>(
            input,
            PacedInput::Hooks{[this] { return pacing(); }, [this](double s) { return waitOrStop(s); }});
        if (m_paced->context())
            ctx->pb = m_paced->context();
    }
    ctx = unopened.release(); // avformat_open_input frees it on failure
    rc = avformat_open_input(&ctx, url.constData(), format, options.address());
    if (rc < 0) {
        endOpening();
        error = openError(rc);
        return false;
    }
    ctxOut = ctx;
    m_format.reset(ctx);
    av_opt_set_int(ctx, "http_persistent", 1, AV_OPT_SEARCH_CHILDREN);
    av_opt_set_int(ctx, "http_multiple", -1, AV_OPT_SEARCH_CHILDREN);
    rc = avformat_find_stream_info(ctx, nullptr);
    endOpening();
    if (rc < 0 || (m_openRequestsRefused.load() && ctx->nb_streams == 0)) {
        error = openError(rc);
        return false;
    }
    return true;
}

namespace {

std::unique_ptr<CodecContextPtr> openCodec(AVStream *stream, bool hardware, AVPixelFormat &hwFormat,
                                           BufferRefPtr &hwDevice) {
    const AVCodec *codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!codec)
        return nullptr;
    CodecContextPtr ctx(avcodec_alloc_context3(codec));
    if (!ctx || avcodec_parameters_to_context(ctx.get(), stream->codecpar) < 0)
        return nullptr;
    ctx->pkt_timebase = stream->time_base;
    // Low delay leaves no frame threads: a second thread only shares the slices of a picture cut
    // into several, and wakes for each picture all the same. Pictures up to 720p decode on one
    // thread well within a picture's time; larger ones keep a second for their slices.
    ctx->thread_count = qint64(stream->codecpar->width) * stream->codecpar->height > 1280 * 720 ? 2 : 1;
    ctx->flags |= AV_CODEC_FLAG_LOW_DELAY;
    if (hardware && codec->type == AVMEDIA_TYPE_VIDEO) {
        // No device on this machine: software decoding.
        if (AVBufferRef *device = openHardwareDevice(codec, &hwFormat)) {
            hwDevice.reset(device);
            ctx->hw_device_ctx = av_buffer_ref(device);
            ctx->opaque = reinterpret_cast<void *>(intptr_t(hwFormat));
            ctx->get_format = pickHardwareFormat;
        }
    }
    if (avcodec_open2(ctx.get(), codec, nullptr) < 0)
        return nullptr;
    return std::make_unique<CodecContextPtr>(std::move(ctx));
}

} // namespace

std::unique_ptr<MediaSession::Decoder> MediaSession::openDecoder(AVFormatContext *ctx, int index,
                                                                 bool hardware) {
    auto d = std::make_unique<Decoder>();
    d->stream = ctx->streams[index];
    auto codec = openCodec(d->stream, hardware, d->hwFormat, d->hwDevice);
    if (!codec)
        return nullptr;
    d->ctx = std::move(*codec);
    d->stream->discard = AVDISCARD_DEFAULT;
    return d;
}

bool MediaSession::takeVideo(AVFormatContext *ctx, int index) {
    m_video = openDecoder(ctx, index, m_config.hardwareDecoding);
    m_hasVideo.store(m_video != nullptr);
    return m_video != nullptr;
}

bool MediaSession::takeAudio(AVFormatContext *ctx, int index) {
    if (m_config.audio.isValid())
        m_audio = openDecoder(ctx, index, false);
    return m_audio != nullptr;
}

void MediaSession::runDemux() {
    AVFormatContext *ctx = nullptr;
    int error = 0;
    if (!open(ctx, error)) {
        fail(error == 0 ? AVERROR_EXIT : error);
        return;
    }

    const int videoIndex = av_find_best_stream(ctx, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    const int audioIndex = av_find_best_stream(ctx, AVMEDIA_TYPE_AUDIO, -1, videoIndex, nullptr, 0);
    // The sound is read, and counted in the figures, even where there is no device to play it.
    int soundIndex = audioIndex;
    if (videoIndex >= 0)
        takeVideo(ctx, videoIndex);
    if (audioIndex >= 0)
        takeAudio(ctx, audioIndex);
    // The open looks at little data, so a live stream's video can be missing from it: an RTMP
    // server sends a new viewer sound at once and video only from the next keyframe. Streams
    // that appear later are taken as they come (below); until then the sound plays, or, with
    // nothing to play, the session waits for video while one may still come: a real FLV header
    // says whether there is video; containers that can add streams (MPEG-TS, a playlist's later
    // segments) say nothing, and neither does RTMP's FLV header, which FFmpeg makes up from the
    // first packets.
    bool videoMayCome =
        (ctx->ctx_flags & AVFMTCTX_NOHEADER) != 0 || std::strcmp(ctx->iformat->name, "hls") == 0;
    int64_t flvMissing = 0;
    if (m_config.url.scheme().compare("rtmp", Qt::CaseInsensitive) != 0 &&
        av_opt_get_int(ctx, "missing_streams", AV_OPT_SEARCH_CHILDREN, &flvMissing) >= 0)
        videoMayCome = (flvMissing & kFlvHeaderHasVideo) != 0;
    if (!m_video && !m_audio && !videoMayCome) {
        if (videoIndex >= 0)
            fail(AVERROR_DECODER_NOT_FOUND);
        else if (audioIndex >= 0 && !m_config.audio.isValid())
            fail(MediaError::NoVideoWithoutSoundDevice);
        else
            fail(audioIndex >= 0 ? AVERROR_DECODER_NOT_FOUND : AVERROR_STREAM_NOT_FOUND);
        return;
    }
    const qint64 videoWaitDeadline_ns = monotonic_ns() + qint64(m_config.connectTimeout_s * 1e9);
    m_live = !isRecording(ctx);
    m_duration_s.store(m_live ? 0.0 : double(ctx->duration) / AV_TIME_BASE);
    auto discardOthers = [this, ctx, &soundIndex] {
        for (unsigned i = 0; i < ctx->nb_streams; ++i) {
            if (!(m_video && int(i) == m_video->stream->index) && int(i) != soundIndex)
                ctx->streams[i]->discard = AVDISCARD_ALL;
        }
    };
    // While video may still come every stream is read: a playlist stops fetching segments
    // whose streams are all discarded, and those segments may bring the video.
    if (m_video || !videoMayCome)
        discardOthers();

    SessionEvent opened;
    opened.kind = SessionEvent::Kind::Opened;
    if (m_video) {
        const AVCodecParameters *par = m_video->stream->codecpar;
        opened.naturalSize = QSize(par->width, par->height);
    }
    opened.hasAudio = m_audio != nullptr || audioIndex >= 0;
    opened.duration_s = m_duration_s.load();
    emitEvent(opened);

    if (m_video)
        m_videoThread = std::thread([this] { runVideo(); });
    if (m_audio)
        m_audioThread = std::thread([this] { runAudio(); });

    std::vector<double> lastPts(ctx->nb_streams, kNaN);
    int readError = 0;
    while (!m_abort.load()) {
        PacketPtr packet = makePacket();
        armDeadline(m_config.readTimeout_s);
        const int rc = av_read_frame(ctx, packet.get());
        if (rc == AVERROR(EAGAIN))
            continue;
        if (rc < 0) {
            readError = rc;
            break;
        }
        if (ctx->nb_streams > lastPts.size()) {
            // New streams: the video (or sound) that was missing when the stream opened.
            for (unsigned i = unsigned(lastPts.size()); i < ctx->nb_streams; ++i) {
                const AVMediaType type = ctx->streams[i]->codecpar->codec_type;
                if (type == AVMEDIA_TYPE_VIDEO && !m_video && takeVideo(ctx, int(i)))
                    m_videoThread = std::thread([this] { runVideo(); });
                else if (type == AVMEDIA_TYPE_AUDIO && soundIndex < 0) {
                    soundIndex = int(i);
                    if (takeAudio(ctx, soundIndex))
                        m_audioThread = std::thread([this] { runAudio(); });
                }
            }
            lastPts.resize(ctx->nb_streams, kNaN);
            if (m_video || !videoMayCome)
                discardOthers();
        }
        if (!m_video && !m_audio && monotonic_ns() > videoWaitDeadline_ns) {
            // No video came in time, and there is nothing else to play.
            readError =
                m_config.audio.isValid() ? AVERROR_STREAM_NOT_FOUND : MediaError::NoVideoWithoutSoundDevice;
            break;
        }
        const int index = packet->stream_index;
        const bool isVideo = m_video && index == m_video->stream->index;
        const bool isAudio = m_audio && index == m_audio->stream->index;
        if (index == soundIndex)
            m_audioBytes += packet->size;
        if (isVideo)
            m_videoBytes += packet->size;
        if (!isVideo && !isAudio)
            continue;
        const AVRational tb = ctx->streams[index]->time_base;
        double pts = seconds(packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts, tb);
        double duration = packet->duration > 0 ? seconds(packet->duration, tb) : (isVideo ? 0.04 : 0.023);
        if (std::isnan(pts))
            pts = std::isnan(lastPts[size_t(index)]) ? 0 : lastPts[size_t(index)] + duration;
        lastPts[size_t(index)] = pts;
        const bool key = (packet->flags & AV_PKT_FLAG_KEY) != 0;

        PacketQueue &queue = isVideo ? m_videoQueue : m_audioQueue;
        if (!m_live && !queue.waitBelow(m_config.maxBuffer_s, m_abort))
            break;
        queue.push(std::move(packet), pts, duration, key);

        if (m_live) {
            // Past the buffer limit the oldest pictures go, up to a keyframe: the player stays
            // near the live edge instead of drifting further behind after every stall.
            if (m_videoQueue.duration_s() > m_config.maxBuffer_s || m_videoQueue.bytes() > kMaxQueueBytes) {
                const double cut = m_videoQueue.dropToLatestKeyframe();
                if (!std::isnan(cut)) {
                    m_audioQueue.dropBefore(cut);
                    m_reanchor.store(true);
                }
            }
            if (m_audioQueue.duration_s() > m_config.maxBuffer_s || m_audioQueue.bytes() > kMaxQueueBytes)
                m_audioQueue.dropBefore(m_audioQueue.lastPts_s() - m_config.maxBuffer_s / 2);
        }
    }

    if (!m_abort.load()) {
        if (readError == AVERROR_EOF) {
            // What is buffered still plays; the end is reported after it.
            m_videoQueue.setEnded();
            m_audioQueue.setEnded();
        } else {
            m_windDown.store(true);
            m_videoQueue.abort();
            m_audioQueue.abort();
            if (m_config.audioRing)
                m_config.audioRing->abort();
            m_pauseCond.notify_all();
        }
    }
    if (m_videoThread.joinable())
        m_videoThread.join();
    if (m_config.audioRing && m_abort.load())
        m_config.audioRing->abort();
    if (m_audioThread.joinable())
        m_audioThread.join();
    if (m_abort.load())
        return;
    if (readError == AVERROR_EOF) {
        SessionEvent ended;
        ended.kind = SessionEvent::Kind::Ended;
        emitEvent(ended);
    } else if (wholeAnswerRead(ctx)) {
        // Nothing more could come over the link: what could not be played is the data's fault.
        fail(readError == AVERROR_EXIT ? AVERROR_INVALIDDATA : readError);
    } else {
        fail(failureCode(readError));
    }
}

// ---- pictures

double MediaSession::masterClock_s() const {
    if (m_audio && m_config.audioRing) {
        const double audio = m_config.audioRing->clock_s();
        if (!std::isnan(audio))
            return audio;
    }
    return m_wallClock.now_s();
}

bool MediaSession::waitWhilePaused() {
    std::unique_lock lock(m_pauseMutex);
    m_pauseCond.wait(lock, [this] { return stopping() || !m_paused.load(); });
    return !stopping();
}

void MediaSession::runVideo() {
    AVCodecContext *ctx = m_video->ctx.get();
    FramePtr frame = makeFrame();
    FramePtr swFrame = makeFrame();
    ShownPictureConverter converter;
    bool firstShown = false;
    bool stalled = false;
    qint64 emptySince_ns = 0;
    qint64 stallStart_ns = 0;
    qint64 lastShown_ns = 0;

    auto show = [&](AVFrame *f, double pts) {
        AVFrame *src = f;
        if (m_video->hwFormat != AV_PIX_FMT_NONE && f->format == m_video->hwFormat) {
            av_frame_unref(swFrame.get());
            if (av_hwframe_transfer_data(swFrame.get(), f, 0) < 0)
                return;
            src = swFrame.get();
        }
        if (src->width <= 0 || src->height <= 0)
            return;
        const QSize out = m_config.frames->pictureSize(QSize(src->width, src->height));
        QImage &image = m_framePool.acquire(out, QImage::Format_RGB32);
        image.setDevicePixelRatio(m_config.frames->devicePixelRatio());
        if (!converter.convert(src, image))
            return;
        if (m_abort.load())
            return;
        m_config.frames->publish(image);
        m_currentPts_s.store(pts);
        lastShown_ns = monotonic_ns();
        if (!firstShown) {
            firstShown = true;
            m_pictureShown.store(true);
            SessionEvent e;
            e.kind = SessionEvent::Kind::FirstFrame;
            e.naturalSize = QSize(src->width, src->height);
            emitEvent(e);
        }
    };

    // The picture shows now; the clock starts at it, or behind it while a live stream's margin
    // comes in (WallClock).
    auto anchorAndShow = [&](AVFrame *f, double pts) {
        m_wallClock.anchor(pts - WallClock::startBehind_s(m_live, m_videoQueue.duration_s()));
        show(f, pts);
    };

    auto present = [&](AVFrame *f) {
        double pts = seconds(f->best_effort_timestamp, m_video->stream->time_base);
        if (std::isnan(pts))
            pts = m_currentPts_s.load() + 0.04;
        if (!firstShown || m_reanchor.exchange(false) || std::isnan(masterClock_s())) {
            anchorAndShow(f, pts);
            return;
        }
        for (;;) {
            if (!waitWhilePaused())
                return;
            const double delay = pts - masterClock_s();
            if (std::isnan(delay) || std::fabs(delay) > kDiscontinuity_s) {
                anchorAndShow(f, pts); // a new timeline
                return;
            }
            if (delay < -kLateDrop_s && monotonic_ns() - lastShown_ns < 500'000'000)
                return; // late: drop
            if (delay <= 0.002) {
                show(f, pts);
                return;
            }
            std::unique_lock lock(m_pauseMutex);
            m_pauseCond.wait_for(lock, std::chrono::microseconds(qint64(std::min(delay, 0.05) * 1e6)),
                                 [this] { return stopping() || m_paused.load(); });
            if (stopping())
                return;
        }
    };

    auto decode = [&](AVPacket *packet) {
        if (avcodec_send_packet(ctx, packet) < 0 && packet)
            return;
        while (!stopping() && avcodec_receive_frame(ctx, frame.get()) == 0) {
            present(frame.get());
            av_frame_unref(frame.get());
        }
    };

    while (!stopping()) {
        if (!waitWhilePaused())
            break;
        if (stalled) {
            // Wait for enough data to play on smoothly, woken by the data as it comes: a starved
            // stream leaves the thread asleep rather than looking fifty times a second.
            if (!m_videoQueue.waitForData(kRefill_s, kStalledWait))
                continue;
            stalled = false;
            m_stalled.store(false);
            m_stallEnded_ns.store(monotonic_ns());
            m_bufferEmpty_s.store(m_bufferEmpty_s.load() + double(monotonic_ns() - stallStart_ns) / 1e9);
            m_reanchor.store(true);
            SessionEvent e;
            e.kind = SessionEvent::Kind::Playable;
            emitEvent(e);
        }
        PacketPtr packet;
        double pts = 0;
        const PacketQueue::Pop r = m_videoQueue.pop(packet, pts, std::chrono::milliseconds(50));
        if (r == PacketQueue::Pop::Aborted)
            break;
        if (r == PacketQueue::Pop::Ended) {
            decode(nullptr); // drain
            break;
        }
        if (r == PacketQueue::Pop::Empty) {
            if (!firstShown || m_paused.load()) {
                emptySince_ns = 0;
                continue;
            }
            const qint64 now = monotonic_ns();
            if (emptySince_ns == 0)
                emptySince_ns = now;
            if (double(now - emptySince_ns) / 1e9 >= kStallAfter_s) {
                stalled = true;
                m_stalled.store(true);
                stallStart_ns = now;
                emptySince_ns = 0;
                ++m_bufferEmptyCount;
                SessionEvent e;
                e.kind = SessionEvent::Kind::Stalled;
                emitEvent(e);
            }
            continue;
        }
        emptySince_ns = 0;
        decode(packet.get());
    }
}

// ---- sound

void MediaSession::runAudio() {
    AVCodecContext *ctx = m_audio->ctx.get();
    AudioRing &ring = *m_config.audioRing;
    const AudioFormatInfo outFormat = m_config.audio;
    FramePtr frame = makeFrame();
    SwrContextPtr swr;
    int swrInRate = 0;
    int swrInFormat = -1;
    QByteArray out;
    bool soundStarted = false;

    while (!m_abort.load()) {
        PacketPtr packet;
        double pts = 0;
        const PacketQueue::Pop r = m_audioQueue.pop(packet, pts, std::chrono::milliseconds(50));
        if (r == PacketQueue::Pop::Aborted || r == PacketQueue::Pop::Ended)
            break;
        if (r == PacketQueue::Pop::Empty)
            continue;
        if (avcodec_send_packet(ctx, packet.get()) < 0)
            continue;
        while (!m_abort.load() && avcodec_receive_frame(ctx, frame.get()) == 0) {
            if (!swr || swrInRate != frame->sample_rate || swrInFormat != frame->format) {
                AVChannelLayout outLayout;
                av_channel_layout_default(&outLayout, outFormat.channels);
                SwrContext *raw = nullptr;
                if (swr_alloc_set_opts2(&raw, &outLayout, AV_SAMPLE_FMT_S16, outFormat.sampleRate,
                                        &frame->ch_layout, AVSampleFormat(frame->format), frame->sample_rate,
                                        0, nullptr) < 0) {
                    av_channel_layout_uninit(&outLayout);
                    break;
                }
                av_channel_layout_uninit(&outLayout);
                swr.reset(raw);
                if (swr_init(raw) < 0) {
                    swr.reset();
                    break;
                }
                swrInRate = frame->sample_rate;
                swrInFormat = frame->format;
            }
            const int maxOut = swr_get_out_samples(swr.get(), frame->nb_samples);
            out.resize(qsizetype(maxOut) * outFormat.channels * 2);
            uint8_t *dst[1] = {reinterpret_cast<uint8_t *>(out.data())};
            const int got =
                swr_convert(swr.get(), dst, maxOut, const_cast<const uint8_t **>(frame->extended_data),
                            frame->nb_samples);
            double framePts = seconds(frame->best_effort_timestamp, m_audio->stream->time_base);
            if (std::isnan(framePts))
                framePts = pts;
            const double endPts = framePts + double(frame->nb_samples) / frame->sample_rate;
            av_frame_unref(frame.get());
            if (got > 0 && !ring.write(out.constData(), qsizetype(got) * outFormat.channels * 2, endPts))
                return;
            if (got > 0 && !soundStarted) {
                soundStarted = true;
                if (!m_hasVideo.load()) {
                    // Sound alone is playing: the stream is playable without a first picture.
                    SessionEvent e;
                    e.kind = SessionEvent::Kind::Playable;
                    emitEvent(e);
                }
            }
        }
    }
}

// ---- reaping

namespace {

class SessionReaper {
public:
    static SessionReaper &instance() {
        static SessionReaper reaper;
        return reaper;
    }

    void retire(std::shared_ptr<MediaSession> session) {
        {
            std::lock_guard lock(m_mutex);
            m_queue.push_back(std::move(session));
        }
        m_cond.notify_all();
    }

    void add(const std::shared_ptr<MediaSession> &session) {
        std::lock_guard lock(m_mutex);
        m_live.erase(std::remove_if(m_live.begin(), m_live.end(), [](const auto &w) { return w.expired(); }),
                     m_live.end());
        m_live.push_back(session);
    }

    ~SessionReaper() {
        stopRunning();
        {
            std::lock_guard lock(m_mutex);
            m_done = true;
        }
        m_cond.notify_all();
        if (m_thread.joinable())
            m_thread.join();
    }

    // Stops and joins every session still playing: a player that lives as long as the program
    // must not have threads decoding while the application object goes away.
    void stopRunning() {
        std::vector<std::shared_ptr<MediaSession>> running;
        {
            std::lock_guard lock(m_mutex);
            for (const auto &w : m_live) {
                if (auto s = w.lock())
                    running.push_back(std::move(s));
            }
            m_live.clear();
        }
        for (const auto &s : running)
            s->requestStop();
        for (const auto &s : running)
            s->join();
    }

private:
    SessionReaper() : m_thread([this] { run(); }) {
        qAddPostRoutine([] { SessionReaper::instance().stopRunning(); });
    }

    void run() {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_cond.wait(lock, [this] { return m_done || !m_queue.empty(); });
            if (m_queue.empty() && m_done)
                return;
            std::shared_ptr<MediaSession> s = std::move(m_queue.front());
            m_queue.pop_front();
            lock.unlock();
            s->join();
            s.reset();
            // The session's decoders freed their frame pools and packet queues on their own
            // threads, and the arena they shared keeps that: every room a viewer opened would
            // leave a few megabytes behind.
            allocator::releaseFreedMemorySoon();
            lock.lock();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_cond;
    std::deque<std::shared_ptr<MediaSession>> m_queue;
    std::vector<std::weak_ptr<MediaSession>> m_live;
    bool m_done = false;
    std::thread m_thread;
};

} // namespace

void registerSession(const std::shared_ptr<MediaSession> &session) {
    SessionReaper::instance().add(session);
}

void retireSession(std::shared_ptr<MediaSession> session) {
    if (!session)
        return;
    session->requestStop();
    SessionReaper::instance().retire(std::move(session));
}

} // namespace media
