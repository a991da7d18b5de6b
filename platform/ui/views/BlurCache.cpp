/*
 * Makes blurred, tinted copies of pictures on one worker thread and keeps them by key. A request
 * is answered from m_cache or joins the waiters in m_pending, and the first waiter for a key
 * starts the job. The worker posts its image back to the cache object's own thread, where
 * finished() stores it and calls the waiters. Neither table has a lock, so requests must come from
 * that thread too.
 */
#include "platform/ui/views/BlurCache.h"

#include <QCoreApplication>
#include <QPainter>
#include <QThreadPool>

#include <algorithm>
#include <cmath>

namespace ui {

namespace {

// One pass of a box blur along rows (or columns) of a premultiplied image, with a running sum.
void boxPass(QImage &img, int radius, bool horizontal) {
    const int w = img.width(), h = img.height();
    const int lines = horizontal ? h : w, length = horizontal ? w : h;
    const qsizetype stride = img.bytesPerLine() / 4;
    auto *base = reinterpret_cast<quint32 *>(img.bits());
    // The pass overwrites its own input, so each line is read from a copy: pixels leaving the
    // window have already been replaced in the image.
    std::vector<quint32> copy(static_cast<size_t>(length));
    const int window = 2 * radius + 1;
    for (int line = 0; line < lines; ++line) {
        quint32 *first = horizontal ? base + line * stride : base + line;
        const qsizetype step = horizontal ? 1 : stride;
        for (int i = 0; i < length; ++i)
            copy[size_t(i)] = first[i * step];
        // Past either end the edge pixel repeats, so borders do not fade. With radius 1, channel
        // values 0 30 60 90 start from the sum 0 + 0 + 30 and come out as 10 30 60 80.
        auto at = [&](int i) { return copy[size_t(std::clamp(i, 0, length - 1))]; };
        int sum[4] = {0, 0, 0, 0};
        for (int i = -radius; i <= radius; ++i) {
            const quint32 px = at(i);
            for (int c = 0; c < 4; ++c)
                sum[c] += int((px >> (8 * c)) & 0xff);
        }
        for (int i = 0; i < length; ++i) {
            quint32 out = 0;
            // All four channels round down over the same window, so no colour exceeds its alpha
            // and the pixels stay validly premultiplied.
            for (int c = 0; c < 4; ++c)
                out |= quint32(sum[c] / window) << (8 * c);
            first[i * step] = out;
            const quint32 in = at(i + radius + 1), gone = at(i - radius);
            for (int c = 0; c < 4; ++c)
                sum[c] += int((in >> (8 * c)) & 0xff) - int((gone >> (8 * c)) & 0xff);
        }
    }
}

// Painted over the blur: Dark brings white down to 255 - 115 = 140, Light lifts black to 77.
QColor tintFor(BlurStyle style) {
    switch (style) {
    case BlurStyle::Dark:
        return QColor(0, 0, 0, 115);
    case BlurStyle::Light:
        return QColor(255, 255, 255, 77);
    case BlurStyle::ExtraLight:
        return QColor(255, 255, 255, 153);
    case BlurStyle::None:
        break;
    }
    return Qt::transparent;
}

QString keyOf(const QImage &source, const QSize &size, qreal radius, BlurStyle style, BlurSize resultSize) {
    return QStringLiteral("%1/%2x%3/%4/%5/%6")
        .arg(source.cacheKey())
        .arg(size.width())
        .arg(size.height())
        .arg(radius)
        .arg(int(style))
        .arg(int(resultSize));
}

} // namespace

BlurCache &BlurCache::shared() {
    static auto *cache = [] {
        auto *made = new BlurCache;
        // The shared cache lives to the end; its worker must not still be blurring while the
        // application is torn down around it.
        qAddPostRoutine([] { shared().m_pool->waitForDone(); });
        return made;
    }();
    return *cache;
}

BlurCache::BlurCache(QObject *parent) : QObject(parent), m_pool(std::make_unique<QThreadPool>()) {
    m_cache.setMaxCost(24LL * 1024 * 1024);
    m_pool->setMaxThreadCount(1);
}

BlurCache::~BlurCache() {
    // Waits while the object is still whole, because a job tests and posts to it from the worker.
    // Results still undelivered go with the object, and their completions do not run.
    m_pool->waitForDone();
}

void BlurCache::setBudgetBytes(qint64 bytes) {
    m_cache.setMaxCost(std::max<qint64>(0, bytes));
}

QImage BlurCache::blurred(const QImage &source, const QSize &size, qreal radius, BlurStyle style,
                          QObject *context, Completion done, BlurSize resultSize) {
    if (source.isNull() || size.isEmpty())
        return {};
    const QString key = keyOf(source, size, radius, style, resultSize);
    // A hit is only returned; `done` does not run for it.
    if (const QImage *hit = m_cache.object(key))
        return *hit;
    auto &waiters = m_pending[key];
    // An empty list means no job is under way for this key, since finished() removes the whole
    // entry; later callers just join it.
    const bool started = !waiters.empty();
    waiters.push_back({context, std::move(done)});
    if (started)
        return {};
    ++m_jobs;
    QPointer<BlurCache> self(this);
    m_pool->start([self, key, source, size, radius, style, resultSize] {
        const QImage result = blur(source, size, radius, style, resultSize);
        if (self)
            QMetaObject::invokeMethod(
                self.data(),
                [self, key, result] {
                    if (self)
                        self->finished(key, result);
                },
                Qt::QueuedConnection);
    });
    return {};
}

void BlurCache::finished(const QString &key, const QImage &image) {
    const qint64 cost = image.sizeInBytes();
    // A result larger than the whole budget is not kept, but its waiters still receive it.
    if (!image.isNull() && cost <= m_cache.maxCost())
        m_cache.insert(key, new QImage(image), cost);
    // Taken out before any completion runs: one that asks for the same key again then starts a
    // fresh entry instead of changing the list being walked.
    const std::vector<Waiter> waiters = m_pending.take(key);
    for (const Waiter &w : waiters)
        if (w.context && w.done)
            w.done(image);
}

void BlurCache::waitForJobs() {
    m_pool->waitForDone();
    // The jobs leave their results as queued calls, which would otherwise wait for the event loop.
    QCoreApplication::sendPostedEvents(this);
}

QImage BlurCache::blur(const QImage &source, const QSize &size, qreal radius, BlurStyle style,
                       BlurSize resultSize) {
    if (source.isNull() || size.isEmpty())
        return {};
    // Blurring a quarter-size copy and scaling it back up looks the same and costs a sixteenth.
    const int shrink = radius >= 8 ? 4 : 1;
    const QSize work(std::max(1, size.width() / shrink), std::max(1, size.height() / shrink));
    QImage small(work, QImage::Format_ARGB32_Premultiplied);
    small.fill(Qt::transparent);
    {
        QPainter p(&small);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        // Aspect fill: a 200 x 100 source for a 100 x 75 work image becomes 150 x 75, and centring
        // it cuts 25 pixels off each side.
        const QSizeF fill = QSizeF(source.size()).scaled(QSizeF(work), Qt::KeepAspectRatioByExpanding);
        QRectF target(QPointF(0, 0), fill);
        target.moveCenter(QRectF(QPointF(0, 0), QSizeF(work)).center());
        p.drawImage(target, source);
    }
    // The radius shrinks with the picture: 20 gives 20 / 4 / 2 = 2.5, rounded to 3, a window of 7
    // pixels. Below 1 it comes to 0 and the picture is only scaled and tinted.
    const int r = std::max(0, int(std::lround(radius / shrink / 2)));
    if (r > 0)
        for (int pass = 0; pass < 3; ++pass) {
            boxPass(small, r, true);
            boxPass(small, r, false);
        }
    QImage out = shrink > 1 && resultSize == BlurSize::AsAsked
                     ? small.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                     : small;
    out = out.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter p(&out);
    p.fillRect(out.rect(), tintFor(style));
    return out;
}

} // namespace ui
