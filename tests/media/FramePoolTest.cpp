#include "platform/media/MediaBuffers.h"
#include "platform/media/PictureConverter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>

namespace {

// The allocation a picture's pixels belong to (a reused picture keeps it, a new one gets another).
qint64 allocationOf(const QImage &image) {
    return image.cacheKey() >> 32;
}

} // namespace

// The decoder draws each frame into a pool picture while the frame slot holds the newest and the
// view the one it shows: three pictures serve every frame, and a picture someone keeps is never
// drawn into again.
TEST(FramePool, ReusesItsPicturesFrameAfterFrame) {
    media::FramePool pool;
    const QSize size(375, 211);
    QImage slot, shown, kept;
    std::set<qint64> allocations;
    for (int frame = 0; frame < 200; ++frame) {
        QImage &picture = pool.acquire(size, QImage::Format_RGB32);
        ASSERT_EQ(picture.size(), size);
        EXPECT_EQ(picture.bytesPerLine() % 64, 0);
        picture.fill(QColor(frame % 256, 0, 0));
        shown = slot; // the view took the previous frame
        slot = picture;
        allocations.insert(allocationOf(slot));
        if (frame == 100)
            kept = slot; // a caller keeps one picture for good
    }
    EXPECT_EQ(pool.allocations(), 4); // three, and one more once a picture was kept
    EXPECT_EQ(allocations.size(), 4u);
    EXPECT_EQ(QColor(kept.pixel(10, 10)).red(), 100);

    // A new size (the view turned) empties the pool and makes pictures of that size.
    QImage &wide = pool.acquire(QSize(666, 375), QImage::Format_RGB32);
    EXPECT_EQ(wide.size(), QSize(666, 375));
    EXPECT_EQ(pool.size(), 1);
    EXPECT_EQ(pool.allocations(), 5);
}

TEST(FrameSlot, MakesPicturesAtTheViewsSizeWithTheStreamsProportions) {
    media::FrameSlot slot;
    const struct {
        QSize view, source, picture;
        qreal dpr = 1;
    } cases[] = {
        {QSize(), QSize(1280, 720), QSize(1280, 720)}, // the view never laid out: the stream's size
        // Filled to the last column, a width made even by one more (cut at the view's edge).
        {QSize(375, 211), QSize(1280, 720), QSize(376, 211)},
        {QSize(667, 375), QSize(1920, 1080), QSize(668, 375)},
        {QSize(750, 422), QSize(1280, 720), QSize(750, 422)},
        {QSize(375, 667), QSize(1280, 720), QSize(376, 210)}, // portrait full screen: bars above and below
        {QSize(182, 99), QSize(1280, 720), QSize(176, 99)},   // the small window: bars at the sides
        {QSize(335, 188), QSize(1280, 720), QSize(336, 188)}, // the 新鲜 deck's card: no hairline at its edge
        {QSize(750, 422), QSize(320, 180), QSize(750, 422)}, // a small stream on a large view
        // The room's player back from the small window, 375 x 210 at twice the pixels.
        {QSize(750, 420), QSize(1280, 720), QSize(750, 420), 2},
        {QSize(364, 198), QSize(1280, 720), QSize(352, 198), 2}, // the small window, its bars
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.view.width());
        slot.setViewSize(c.view, c.dpr);
        EXPECT_EQ(slot.pictureSize(c.source), c.picture);
    }
}

// The decoded picture becomes the shown one at every size a view asks for, odd ones too: every
// pixel to the last column and row holds the picture (the colour turn writes rows in pairs into
// the pool's pictures, which keep a spare row under an odd height; a picture shown at half its size
// or less is halved first, odd sizes taking their last column and row again).
TEST(ShownPictureConverter, FillsEveryPixelOfTheShownPictureAtOddSizes) {
    for (const QSize source : {QSize(320, 180), QSize(1280, 720), QSize(1279, 717)}) {
        media::FramePtr decoded = media::makeFrame();
        decoded->format = AV_PIX_FMT_YUV420P;
        decoded->width = source.width();
        decoded->height = source.height();
        ASSERT_GE(av_frame_get_buffer(decoded.get(), 0), 0);
        // Red in the studio range the decoder gives.
        const int chromaRows = (source.height() + 1) / 2;
        const struct {
            int plane, value, rows;
        } planes[] = {{0, 81, source.height()}, {1, 90, chromaRows}, {2, 240, chromaRows}};
        for (const auto &p : planes)
            for (int row = 0; row < p.rows; ++row)
                std::memset(decoded->data[p.plane] + row * decoded->linesize[p.plane], p.value,
                            size_t(decoded->linesize[p.plane]));
        media::ShownPictureConverter converter;
        media::FramePool pool;
        for (const QSize size : {QSize(376, 211), QSize(375, 211), QSize(668, 375), QSize(176, 99),
                                 QSize(750, 422), QSize(639, 359)}) {
            SCOPED_TRACE(QStringLiteral("%1x%2 shown at %3x%4")
                             .arg(source.width())
                             .arg(source.height())
                             .arg(size.width())
                             .arg(size.height())
                             .toStdString());
            QImage &picture = pool.acquire(size, QImage::Format_RGB32);
            picture.fill(Qt::black);
            ASSERT_TRUE(converter.convert(decoded.get(), picture));
            int wrong = 0;
            for (int y = 0; y < size.height(); ++y)
                for (int x = 0; x < size.width(); ++x) {
                    const QRgb p = picture.pixel(x, y);
                    wrong += qRed(p) < 250 || qGreen(p) > 5 || qBlue(p) > 5;
                }
            EXPECT_EQ(wrong, 0);
        }
    }
}

// A detailed picture shown at half its size or less is shown as its 2x2 means would be (the last
// column and row of an odd size taken again): the same pixels, in every plane, as the picture
// already halved shows at that size.
TEST(ShownPictureConverter, APictureShownSmallIsShownAsItsHalf) {
    const auto detailed = [](QSize size) {
        media::FramePtr frame = media::makeFrame();
        frame->format = AV_PIX_FMT_YUV420P;
        frame->width = size.width();
        frame->height = size.height();
        EXPECT_GE(av_frame_get_buffer(frame.get(), 0), 0);
        return frame;
    };
    for (const QSize source : {QSize(1280, 720), QSize(1921, 1081), QSize(1279, 717)}) {
        SCOPED_TRACE(source.width());
        media::FramePtr whole = detailed(source);
        const QSize halfSize((source.width() + 1) / 2, (source.height() + 1) / 2);
        media::FramePtr half = detailed(halfSize);
        for (int plane = 0; plane < 3; ++plane) {
            const int w = plane ? (source.width() + 1) / 2 : source.width();
            const int h = plane ? (source.height() + 1) / 2 : source.height();
            uint8_t *in = whole->data[plane];
            const int inStride = whole->linesize[plane];
            // Waves of a different pace in each plane, and a little noise.
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    in[y * inStride + x] = uint8_t(
                        128 + 90 * std::sin(x * (0.045 + 0.03 * plane) + y * 0.02) + (x * 7 + y * 13) % 17);
            for (int y = 0; y < (h + 1) / 2; ++y)
                for (int x = 0; x < (w + 1) / 2; ++x) {
                    const int x0 = 2 * x, x1 = std::min(2 * x + 1, w - 1), y0 = 2 * y,
                              y1 = std::min(2 * y + 1, h - 1);
                    half->data[plane][y * half->linesize[plane] + x] =
                        uint8_t((in[y0 * inStride + x0] + in[y0 * inStride + x1] + in[y1 * inStride + x0] +
                                 in[y1 * inStride + x1] + 2) /
                                4);
                }
        }
        const QSize size(375, 211);
        media::FramePool pool, otherPool; // a pool hands its free picture out again
        media::ShownPictureConverter fromWhole, fromHalf;
        QImage &shown = pool.acquire(size, QImage::Format_RGB32);
        QImage &expected = otherPool.acquire(size, QImage::Format_RGB32);
        ASSERT_TRUE(fromWhole.convert(whole.get(), shown));
        ASSERT_TRUE(fromHalf.convert(half.get(), expected));
        int differ = 0;
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x)
                differ += shown.pixel(x, y) != expected.pixel(x, y);
        EXPECT_EQ(differ, 0);
    }
}
