/*
 * Builds a text as a list of runs in the order they are appended, which is the order runs() hands
 * them out in.
 */
#include "player/barrage/BarrageAttributedText.h"

BarrageAttributedText::BarrageAttributedText(const QString &text, const QColor &color) {
    appendText(text, color);
}

void BarrageAttributedText::appendText(const QString &text, const QColor &color) {
    BarrageTextRun run;
    run.text = text;
    run.color = color;
    m_runs.append(run);
}

// The run's text stays empty and its colour invalid; the attachment flag, not a null image, tells
// it from a text run.
void BarrageAttributedText::appendAttachment(const QImage &image, const QRectF &bounds) {
    BarrageTextRun run;
    run.attachment = true;
    run.image = image;
    run.bounds = bounds;
    m_runs.append(run);
}

QString BarrageAttributedText::plainText() const {
    QString out;
    for (const auto &run : m_runs)
        if (!run.attachment)
            out += run.text;
    return out;
}
