#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QMetaType>
#include <QRectF>
#include <QString>

// Text made of runs: plain text (optionally in its own colour) and inline pictures. A gift
// comment is its line's text followed by the gift's picture. Nothing in here is markup:
// text runs are drawn exactly as given.
struct BarrageTextRun {
    QString text;
    QColor color;            // invalid: the label's text colour
    bool attachment = false; // a picture run: `image` drawn in `bounds`
    QImage image;            // may be null: the space stays empty
    QRectF bounds;           // x, y relative to the pen position on the baseline, y up

    bool operator==(const BarrageTextRun &) const = default;
};

class BarrageAttributedText {
public:
    BarrageAttributedText() = default;
    explicit BarrageAttributedText(const QString &text, const QColor &color = {});

    void appendText(const QString &text, const QColor &color = {});
    void appendAttachment(const QImage &image, const QRectF &bounds);

    const QList<BarrageTextRun> &runs() const { return m_runs; }
    bool isEmpty() const { return m_runs.isEmpty(); }
    QString plainText() const; // the text runs, pictures left out

    bool operator==(const BarrageAttributedText &) const = default;

private:
    QList<BarrageTextRun> m_runs;
};

Q_DECLARE_METATYPE(BarrageAttributedText)
