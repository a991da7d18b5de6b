#include "platform/ui/views/Label.h"

#include "platform/ui/views/Fonts.h"
#include "platform/ui/views/View.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QStyle>

#include <cmath>

namespace ui {

Label::Label(QWidget *parent) : QLabel(parent) {
    // Its text colour is its own wherever it sits: inside a button a widget would otherwise draw
    // with the button's text role and ignore setTextColor.
    setForegroundRole(QPalette::WindowText);
    setTextFormat(Qt::PlainText);
    setFont(systemFont(17));
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setWordWrap(false);
}

Label::Label(const QString &text, QWidget *parent) : Label(parent) {
    setText(text);
}

void Label::setTextColor(const QColor &c) {
    QPalette p = palette();
    p.setColor(QPalette::WindowText, c);
    setPalette(p);
}

QColor Label::textColor() const {
    return palette().color(QPalette::WindowText);
}

void Label::setPixelFont(qreal size, bool bold) {
    setFont(bold ? boldSystemFont(size) : systemFont(size));
}

void Label::setNumberOfLines(int lines) {
    m_lines = lines;
    setWordWrap(lines != 1);
}

void Label::setBackgroundColor(const QColor &c) {
    setAutoFillBackground(c.alpha() > 0);
    QPalette p = palette();
    p.setColor(QPalette::Window, c);
    setPalette(p);
}

void Label::setTruncatesTail(bool on) {
    if (m_truncatesTail == on)
        return;
    m_truncatesTail = on;
    update();
}

QString Label::displayedText() const {
    if (!m_truncatesTail || m_lines != 1)
        return text();
    return QFontMetricsF(font()).elidedText(text(), Qt::ElideRight, contentsRect().width());
}

void Label::paintEvent(QPaintEvent *e) {
    if (!m_truncatesTail || m_lines != 1) {
        QLabel::paintEvent(e);
        return;
    }
    QPainter p(this);
    style()->drawItemText(&p, contentsRect(), int(alignment()) | Qt::TextSingleLine, palette(), isEnabled(),
                          displayedText(), foregroundRole());
}

QSizeF Label::sizeThatFits(const QSizeF &size) const {
    const QFontMetricsF fm(font());
    if (text().isEmpty())
        return {0, 0};
    if (m_lines == 1) {
        return {std::ceil(fm.horizontalAdvance(text())), std::ceil(fm.height())};
    }
    const qreal maxW = size.width() > 0 ? size.width() : 1e6;
    QRectF r = fm.boundingRect(QRectF(0, 0, maxW, 1e6), Qt::TextWordWrap | Qt::TextWrapAnywhere, text());
    qreal h = std::ceil(r.height());
    if (m_lines > 1)
        h = std::min(h, std::ceil(fm.lineSpacing() * m_lines));
    if (size.height() > 0)
        h = std::min(h, size.height());
    return {std::min(std::ceil(r.width()), maxW), h};
}

void Label::sizeToFit() {
    const QRectF f = ui::frame(this);
    const QSizeF s = sizeThatFits(m_lines == 1 ? QSizeF() : QSizeF(f.width(), 0));
    ui::setFrame(this, QRectF(f.topLeft(), s));
}

} // namespace ui
