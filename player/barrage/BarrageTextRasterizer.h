#pragma once

#include "player/barrage/BarrageAttributedText.h"

#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QSizeF>
#include <QString>

#include <optional>

// Everything that decides how a label's text looks.
struct BarrageTextStyle {
    QString text;
    std::optional<BarrageAttributedText> attributedText; // replaces `text` when set
    QColor textColor = Qt::black;
    double fontSize = 16.0;
    QString fontFamily; // empty: the system font
    QColor shadowColor; // invalid: no shadow
    QSizeF shadowOffset{0, -1.0};

    QFont font() const;
    QByteArray cacheKey(qreal devicePixelRatio) const;
};

// A label's text drawn once into an image, shadow included. `fittingSize` is what the label
// measures (its "size to fit"); the image may reach beyond it (a shadow), so it is drawn at
// `offset` from the label's origin.
struct BarrageRasterizedText {
    QImage image;
    QSizeF fittingSize;
    QPointF offset;

    qsizetype bytes() const { return image.sizeInBytes(); }
};

class BarrageTextRasterizer {
public:
    static BarrageRasterizedText rasterize(const BarrageTextStyle &style, qreal devicePixelRatio);
};
