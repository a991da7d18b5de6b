#include "player/barrage/BarrageTextRasterizer.h"

#include <QDataStream>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QIODevice>
#include <QPainter>

#include <cmath>

namespace {

// A comment is one line: line breaks from other viewers fly as spaces.
QString oneLine(QString text) {
    for (QChar &c : text)
        if (c == u'\n' || c == u'\r' || c == u'\t' || c == QChar::LineSeparator ||
            c == QChar::ParagraphSeparator)
            c = u' ';
    return text;
}

// The canvas clips anything this wide anyway; the cap keeps a pathological comment from
// allocating an image of hundreds of megabytes. The measured size stays exact, so the
// comment still moves and occupies its track as measured.
constexpr int kMaxImageSidePx = 8192;

// Most of a text line's box is empty (the space above capitals, below the baseline, between
// words), and the canvas pays for every pixel of every image on every frame. Keep only the
// rows and columns with ink; the offset keeps the ink where it was.
void cropToInk(BarrageRasterizedText &out, qreal dpr) {
    const QImage &img = out.image;
    const int w = img.width(), h = img.height();
    int top = h, bottom = -1, left = w, right = -1;
    for (int y = 0; y < h; ++y) {
        const auto *row = reinterpret_cast<const quint32 *>(img.constScanLine(y));
        int first = 0;
        while (first < w && qAlpha(row[first]) == 0)
            ++first;
        if (first == w)
            continue;
        int last = w - 1;
        while (last > first && qAlpha(row[last]) == 0)
            --last;
        top = std::min(top, y);
        bottom = y;
        left = std::min(left, first);
        right = std::max(right, last);
    }
    if (bottom < 0) {
        out.image = QImage();
        return;
    }
    if (top == 0 && left == 0 && bottom == h - 1 && right == w - 1)
        return;
    out.image = img.copy(left, top, right - left + 1, bottom - top + 1);
    out.image.setDevicePixelRatio(dpr);
    out.offset += QPointF(left / dpr, top / dpr);
}

constexpr double kMinFontSize = 1.0;
constexpr double kMaxFontSize = 256.0;

} // namespace

QFont BarrageTextStyle::font() const {
    QFont f = fontFamily.isEmpty() ? QGuiApplication::font() : QFont(fontFamily);
    const double size = std::isfinite(fontSize) ? std::clamp(fontSize, kMinFontSize, kMaxFontSize) : 16.0;
    f.setPixelSize(int(std::lround(size)));
    return f;
}

QByteArray BarrageTextStyle::cacheKey(qreal dpr) const {
    QByteArray key;
    key.reserve(128);
    QDataStream out(&key, QIODevice::WriteOnly);
    out << dpr << fontSize << fontFamily << textColor.rgba() << shadowColor.isValid() << shadowColor.rgba()
        << shadowOffset << attributedText.has_value();
    if (!attributedText) {
        out << text;
        return key;
    }
    for (const auto &run : attributedText->runs()) {
        out << run.attachment;
        if (run.attachment)
            out << run.image.cacheKey() << run.bounds;
        else
            out << run.text << run.color.isValid() << run.color.rgba();
    }
    return key;
}

BarrageRasterizedText BarrageTextRasterizer::rasterize(const BarrageTextStyle &style, qreal dpr) {
    if (!(dpr > 0) || !std::isfinite(dpr))
        dpr = 1.0;
    const QFont font = style.font();
    const QFontMetricsF fm(font);
    const qreal ascent = fm.ascent();
    const qreal descent = fm.descent();

    // Lay the line out once: pen positions of each run along the baseline.
    struct Piece {
        qreal x;
        const BarrageTextRun *run;
        QString text;
    };
    QList<Piece> pieces;
    qreal width = 0, above = ascent, below = descent;
    BarrageTextRun plainRun;
    QList<const BarrageTextRun *> runs;
    if (style.attributedText) {
        for (const auto &run : style.attributedText->runs())
            runs.append(&run);
    } else {
        plainRun.text = style.text;
        runs.append(&plainRun);
    }
    for (const BarrageTextRun *run : runs) {
        if (run->attachment) {
            const QRectF b = run->bounds;
            pieces.append({width, run, {}});
            width += qMax<qreal>(0, b.width());
            above = qMax(above, b.y() + b.height());
            below = qMax(below, -b.y());
        } else {
            const QString line = oneLine(run->text);
            pieces.append({width, run, line});
            width += fm.horizontalAdvance(line);
        }
    }

    BarrageRasterizedText out;
    out.fittingSize = QSizeF(std::ceil(width), std::ceil(above + below));
    QRectF area(QPointF(0, 0), out.fittingSize);
    const bool shadow = style.shadowColor.isValid() && style.shadowColor.alpha() > 0;
    if (shadow)
        area |= area.translated(style.shadowOffset.width(), style.shadowOffset.height());
    area = QRectF(QPointF(std::floor(area.left()), std::floor(area.top())),
                  QPointF(std::ceil(area.right()), std::ceil(area.bottom())));
    out.offset = area.topLeft();
    const int wPx = std::min(kMaxImageSidePx, int(std::ceil(area.width() * dpr)));
    const int hPx = std::min(kMaxImageSidePx, int(std::ceil(area.height() * dpr)));
    if (wPx <= 0 || hPx <= 0)
        return out;

    out.image = QImage(wPx, hPx, QImage::Format_ARGB32_Premultiplied);
    out.image.setDevicePixelRatio(dpr);
    out.image.fill(Qt::transparent);
    QPainter p(&out.image);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setFont(font);
    p.translate(-area.topLeft());
    const qreal baseline = above;
    auto drawPass = [&](QPointF shift, const QColor *only) {
        for (const Piece &piece : pieces) {
            const BarrageTextRun *run = piece.run;
            if (run->attachment) {
                if (only || run->image.isNull())
                    continue;
                const QRectF b = run->bounds;
                p.drawImage(QRectF(piece.x + b.x(), baseline - b.y() - b.height(), b.width(), b.height()),
                            run->image);
                continue;
            }
            if (piece.text.isEmpty())
                continue;
            p.setPen(only ? *only : (run->color.isValid() ? run->color : style.textColor));
            // A plain string: drawText never reads markup from it.
            p.drawText(QPointF(piece.x, baseline) + shift, piece.text);
        }
    };
    if (shadow)
        drawPass(QPointF(style.shadowOffset.width(), style.shadowOffset.height()), &style.shadowColor);
    drawPass(QPointF(0, 0), nullptr);
    p.end();
    cropToInk(out, dpr);
    return out;
}
