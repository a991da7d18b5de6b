#include "platform/media/PictureConverter.h"

#include <QImage>

#include <algorithm>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#include <xmmintrin.h>
#endif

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

// Each pixel of `dst` (dstW x dstH, half of the source rounded up) the mean of its 2x2 block of
// `src`; a block that runs over the source's last column or row takes that column or row again.
void halvePlane(const uint8_t *src, int srcStride, int srcW, int srcH, uint8_t *dst, int dstStride, int dstW,
                int dstH) {
    for (int y = 0; y < dstH; ++y) {
        const uint8_t *a = src + qsizetype(2 * y) * srcStride;
        const uint8_t *b = 2 * y + 1 < srcH ? a + srcStride : a;
        uint8_t *out = dst + qsizetype(y) * dstStride;
        int x = 0;
#ifdef __SSE2__
        // 16 pixels from 32 columns of both rows at a time, while all 32 are inside the row.
        const __m128i low = _mm_set1_epi16(0x00FF), two = _mm_set1_epi16(2);
        const auto pairSums = [&low](__m128i v) {
            return _mm_add_epi16(_mm_and_si128(v, low), _mm_srli_epi16(v, 8));
        };
        for (; 2 * x + 32 <= srcW; x += 16) {
            // The next pair of rows is asked for ahead: the decoder wrote the picture a while ago,
            // and its rows are mostly no longer in the caches.
            _mm_prefetch(reinterpret_cast<const char *>(a + 2 * x) + 2 * qsizetype(srcStride), _MM_HINT_T0);
            _mm_prefetch(reinterpret_cast<const char *>(b + 2 * x) + 2 * qsizetype(srcStride), _MM_HINT_T0);
            const __m128i a0 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(a + 2 * x));
            const __m128i a1 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(a + 2 * x + 16));
            const __m128i b0 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(b + 2 * x));
            const __m128i b1 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(b + 2 * x + 16));
            const __m128i s0 =
                _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(pairSums(a0), pairSums(b0)), two), 2);
            const __m128i s1 =
                _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(pairSums(a1), pairSums(b1)), two), 2);
            _mm_storeu_si128(reinterpret_cast<__m128i *>(out + x), _mm_packus_epi16(s0, s1));
        }
#endif
        for (; x < dstW; ++x) {
            const int left = std::min(2 * x, srcW - 1), right = std::min(2 * x + 1, srcW - 1);
            out[x] = uint8_t((a[left] + a[right] + b[left] + b[right] + 2) >> 2);
        }
    }
}

// A picture shown at half its size or less in both directions is first brought to half its
// size by 2x2 means, as often as the half still covers the shown size, then scaled the rest of
// the way. Straight from the whole picture, the scale's filter grows with the ratio and runs over
// every row of the source (some 8 taps a pixel for 720p shown at 375x211, 12 for 1080p); from the
// halves it reads a quarter of the pixels or less, with a filter of 4 to 8 taps.
bool halvesFirst(const AVFrame *src, int width, int height) {
    const bool planar420 = src->format == AV_PIX_FMT_YUV420P || src->format == AV_PIX_FMT_YUVJ420P;
    return planar420 && (src->width + 1) / 2 >= width && (src->height + 1) / 2 >= height;
}

// Writes `src` at half its size (rounded up) into `half`.
bool halve(const AVFrame *src, AVFrame *half) {
    const int width = (src->width + 1) / 2, height = (src->height + 1) / 2;
    if (half->width != width || half->height != height || half->format != src->format) {
        av_frame_unref(half);
        half->format = src->format;
        half->width = width;
        half->height = height;
        if (av_frame_get_buffer(half, 64) < 0) {
            half->width = half->height = 0;
            return false;
        }
    }
    const int chromaW = (src->width + 1) / 2, chromaH = (src->height + 1) / 2;
    halvePlane(src->data[0], src->linesize[0], src->width, src->height, half->data[0], half->linesize[0],
               width, height);
    for (int plane = 1; plane <= 2; ++plane)
        halvePlane(src->data[plane], src->linesize[plane], chromaW, chromaH, half->data[plane],
                   half->linesize[plane], (width + 1) / 2, (height + 1) / 2);
    return true;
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
    for (size_t level = 0; halvesFirst(src, width, out.height()); ++level) {
        if (level == m_halves.size())
            m_halves.push_back(makeFrame());
        if (!m_halves[level] || !halve(src, m_halves[level].get()))
            return false;
        src = m_halves[level].get();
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
