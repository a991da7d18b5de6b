#include "platform/media/PictureConverter.h"

#include <QImage>

#include <cstring>

namespace media {

namespace {

int rowsInPairs(int height) {
    return (height + 1) / 2 * 2;
}

// sws_getCachedContext hands back the context it was given while the parameters stand, a new one
// (having freed the old) when they change, and null on failure (having freed the old too).
bool cached(SwsContextPtr &owner, int srcW, int srcH, AVPixelFormat srcFormat, int dstW, int dstH,
            AVPixelFormat dstFormat) {
    SwsContext *ctx = sws_getCachedContext(owner.release(), srcW, srcH, srcFormat, dstW, dstH, dstFormat,
                                           SWS_BILINEAR, nullptr, nullptr, nullptr);
    owner.reset(ctx);
    return ctx != nullptr;
}

} // namespace

bool ShownPictureConverter::convert(const AVFrame *src, QImage &out) {
    const int width = out.width();
    const int rows = rowsInPairs(out.height());
    AVFrame *scaled = m_scaled.get();
    if (!scaled || width <= 0 || rows <= 0)
        return false;
    if (scaled->width != width || scaled->height != rows) {
        av_frame_unref(scaled);
        scaled->format = AV_PIX_FMT_YUV420P;
        scaled->width = width;
        scaled->height = rows;
        if (av_frame_get_buffer(scaled, 64) < 0) {
            scaled->width = scaled->height = 0;
            return false;
        }
        // The spare row is turned to RGB but never shown: give it defined pixels.
        if (rows != out.height())
            std::memset(scaled->data[0] + qsizetype(rows - 1) * scaled->linesize[0], 16,
                        size_t(scaled->linesize[0]));
    }
    if (!cached(m_scale, src->width, src->height, AVPixelFormat(src->format), width, out.height(),
                AV_PIX_FMT_YUV420P) ||
        !cached(m_toRgb, width, rows, AV_PIX_FMT_YUV420P, width, rows, AV_PIX_FMT_RGB32))
        return false;
    sws_scale(m_scale.get(), src->data, src->linesize, 0, src->height, scaled->data, scaled->linesize);
    uint8_t *dst[4] = {out.bits(), nullptr, nullptr, nullptr};
    const int dstStride[4] = {int(out.bytesPerLine()), 0, 0, 0};
    sws_scale(m_toRgb.get(), scaled->data, scaled->linesize, 0, rows, dst, dstStride);
    return true;
}

} // namespace media
