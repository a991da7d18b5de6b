#pragma once

#include "platform/ui/views/Label.h"

#include <QFontMetricsF>

#include <algorithm>

// Names and captions from the service or other viewers end in an ellipsis where they do not fit.
inline void setElidedText(ui::Label *label, const QString &text, qreal width) {
    label->setText(QFontMetricsF(label->font()).elidedText(text, Qt::ElideRight, std::max<qreal>(0, width)));
}
