#include "platform/ui/views/Label.h"

#include "platform/ui/views/Fonts.h"
#include "platform/ui/views/View.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QStyle>
#include <QTextLayout>

#include <cmath>

namespace ui {

namespace {
constexpr qreal kUnlimitedWidth = 0x01000000; // a line that does not wrap, as drawText gives it
} // namespace

// The label's text laid out as the painter's drawText(rect, flags, text) lays it out, kept until the
// text, font or line width changes, and the tail-cut form of a one-line text for its width.
class Label::KeptText {
public:
    // Lays `text` out (when it, the font or the width changed); whether it did.
    bool layOut(const QString &text, const QFont &font, qreal lineWidth, bool singleLine) {
        if (m_valid && text == m_text && font == m_font && lineWidth == m_lineWidth &&
            singleLine == m_singleLine)
            return false;
        m_valid = true;
        m_text = text;
        m_font = font;
        m_lineWidth = lineWidth;
        m_singleLine = singleLine;
        // The painter's clean-up: carriage returns become spaces, and line breaks line
        // separators (spaces on one line).
        QString shown = text;
        for (QChar &c : shown) {
            if (c == u'\r' || (singleLine && c == u'\n'))
                c = u' ';
            else if (c == u'\n')
                c = QChar::LineSeparator;
        }
        m_layout.setText(shown);
        m_layout.setFont(font);
        QTextOption option;
        option.setTextDirection(Qt::LeftToRight);
        option.setAlignment(Qt::AlignLeft); // each line is placed by the label, as drawText does
        m_layout.setTextOption(option);
        m_layout.setCacheEnabled(true); // the shaped glyphs stay for the next paints
        m_bottoms.clear();
        const qreal leading = QFontMetricsF(font).leading();
        qreal height = -leading;
        m_layout.beginLayout();
        for (QTextLine line = m_layout.createLine(); line.isValid(); line = m_layout.createLine()) {
            line.setLineWidth(lineWidth);
            height = std::ceil(height + leading); // lines on whole pixels
            line.setPosition(QPointF(0, height));
            height += line.ascent() + line.descent();
            m_bottoms.push_back(height);
        }
        m_layout.endLayout();
        return true;
    }

    // Draws the lines that fit `r` (the first line reaching its foot is the last) aligned in it by
    // `flags`, clipped to it when they spill over, in the painter's pen.
    void draw(QPainter &p, const QRectF &r, int flags) const {
        int lines = 0;
        qreal width = 0, height = 0;
        while (lines < int(m_bottoms.size())) {
            width = std::max(width, m_layout.lineAt(lines).naturalTextWidth());
            height = m_bottoms[size_t(lines)];
            ++lines;
            if (height >= r.height())
                break;
        }
        if (lines == 0)
            return;
        qreal yoff = 0, xoff = 0;
        if (flags & Qt::AlignBottom)
            yoff = r.height() - height;
        else if (flags & Qt::AlignVCenter)
            yoff = (r.height() - height) / 2;
        if (flags & Qt::AlignRight)
            xoff = r.width() - width;
        else if (flags & Qt::AlignHCenter)
            xoff = (r.width() - width) / 2;
        const bool clip = !r.contains(QRectF(r.x() + xoff, r.y() + yoff, width, height));
        if (clip) {
            p.save();
            p.setClipRect(r, Qt::IntersectClip);
        }
        for (int i = 0; i < lines; ++i) {
            const QTextLine line = m_layout.lineAt(i);
            qreal x = 0;
            if (flags & Qt::AlignRight)
                x = r.width() - line.horizontalAdvance();
            else if (flags & Qt::AlignHCenter)
                x = (r.width() - line.horizontalAdvance()) / 2;
            line.draw(&p, QPointF(r.x() + x, r.y() + yoff));
        }
        if (clip)
            p.restore();
    }

    // `text` cut with "…" to fit `width` in `font` (the text itself when it fits).
    const QString &elided(const QString &text, const QFont &font, qreal width) {
        if (!m_elidedValid || text != m_elideSource || font != m_elideFont || width != m_elideWidth) {
            m_elidedValid = true;
            m_elideSource = text;
            m_elideFont = font;
            m_elideWidth = width;
            m_elided = QFontMetricsF(font).elidedText(text, Qt::ElideRight, width);
        }
        return m_elided;
    }

private:
    bool m_valid = false;
    QString m_text;
    QFont m_font;
    qreal m_lineWidth = 0;
    bool m_singleLine = false;
    QTextLayout m_layout;
    std::vector<qreal> m_bottoms; // each line's foot

    bool m_elidedValid = false;
    QString m_elideSource, m_elided;
    QFont m_elideFont;
    qreal m_elideWidth = 0;
};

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

Label::~Label() = default;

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
    if (!m_kept)
        m_kept = std::make_unique<KeptText>();
    return m_kept->elided(text(), font(), contentsRect().width());
}

// What Qt's label (or, cutting its tail, the style's text drawing) would draw is drawn from the kept
// layout when nothing but plain text is drawn: no frame, margin, indent or buddy, enabled (a
// disabled text may be etched), not justified, no selection, and a text that reads left to right
// without underlined or struck-out letters, tabs (Qt's label spaces them out to tab stops) or
// length variants.
bool Label::drawsKeptText() const {
    const QString &t = text();
    return !t.isEmpty() && textFormat() == Qt::PlainText && frameWidth() == 0 && margin() == 0 &&
           indent() <= 0 && !buddy() && isEnabled() && layoutDirection() == Qt::LeftToRight &&
           !(alignment() & Qt::AlignJustify) &&
           !(textInteractionFlags() &
             (Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard | Qt::TextEditable)) &&
           !font().underline() && !font().strikeOut() && !font().overline() && !t.contains(QChar(0x9c)) &&
           !t.contains(u'\t') && !t.isRightToLeft();
}

void Label::paintEvent(QPaintEvent *e) {
    const bool cutsTail = m_truncatesTail && m_lines == 1;
    if (!drawsKeptText()) {
        if (!cutsTail) {
            QLabel::paintEvent(e);
            return;
        }
        QPainter p(this);
        style()->drawItemText(&p, contentsRect(), int(alignment()) | Qt::TextSingleLine, palette(),
                              isEnabled(), displayedText(), foregroundRole());
        return;
    }
    if (!m_kept)
        m_kept = std::make_unique<KeptText>();
    QPainter p(this);
    const QRectF r(contentsRect());
    const int flags = int(QStyle::visualAlignment(Qt::LeftToRight, alignment()));
    if (cutsTail) {
        const QString &shown = m_kept->elided(text(), font(), r.width());
        if (shown.isEmpty())
            return;
        if (m_kept->layOut(shown, p.font(), kUnlimitedWidth, true))
            ++m_textLayouts;
    } else {
        const bool wraps = wordWrap();
        if (m_kept->layOut(text(), p.font(), wraps ? std::max<qreal>(0, r.width()) : kUnlimitedWidth, false))
            ++m_textLayouts;
    }
    p.setPen(QPen(palette().brush(foregroundRole()), p.pen().widthF()));
    m_kept->draw(p, r, flags);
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
