/*
 * A text input that measures its own text and leaves key decisions to its owner. The font's line
 * height drives both the margins and the steps in which contentHeight() grows; the view never
 * resizes itself, so the owner has to read that height. Return, Backspace after a face token and
 * the first tap go to the delegate before, or instead of, QPlainTextEdit. The delegate is a raw
 * pointer the view doesn't own, so it must outlive the view or be set back to null.
 */
#include "app/ui/RFTextView.h"

#include "platform/ui/system/SystemKeyboard.h"
#include "platform/ui/views/Fonts.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>

#include <cmath>

RFTextView::RFTextView(QWidget *parent) : QPlainTextEdit(parent) {
    setFont(ui::systemFont(kFontSize));
    // With this policy Qt gives no focus on a click or Tab; mousePressEvent() sets it explicitly
    // once the delegate agrees.
    setFocusPolicy(Qt::NoFocus);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setTabChangesFocus(true);
    setTextColor(Qt::black);
    // Comes after setFont(), since the margin is worked out from the font's line height.
    applyMargins();
    // The keyboard's Send key, which takes a press only while there is text.
    ui::setReturnKeyType(this, ui::ReturnKeyType::Send);
    ui::setEnablesReturnKeyAutomatically(this, true);
}

void RFTextView::setPlaceHolder(const QString &text) {
    if (text == m_placeHolder)
        return;
    m_placeHolder = text;
    viewport()->update();
}

void RFTextView::setPlaceHolderTextColor(const QColor &color) {
    if (color == m_placeHolderColor)
        return;
    m_placeHolderColor = color;
    viewport()->update();
}

void RFTextView::setTextColor(const QColor &color) {
    QPalette pal = palette();
    pal.setColor(QPalette::Text, color);
    pal.setColor(QPalette::Base, Qt::transparent);
    setPalette(pal);
}

qreal RFTextView::lineHeight() const {
    // The cached height holds only for the font it was measured with, so a font change leads to a
    // new measurement.
    if (m_lineHeight > 0 && m_lineHeightFont == font())
        return m_lineHeight;
    // One Chinese and one Latin character, so that a fallback font's height counts too. The width
    // of 1000 keeps both on a single line.
    QTextLayout layout(QStringLiteral("中A"), font());
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (line.isValid())
        line.setLineWidth(1000);
    const qreal height = line.isValid() ? line.height() : QFontMetricsF(font()).lineSpacing();
    layout.endLayout();
    m_lineHeightFont = font();
    m_lineHeight = std::max(height, QFontMetricsF(font()).lineSpacing());
    return m_lineHeight;
}

// A 23-point line gives (36 - 23) / 2 = 6.5, which applyMargins() floors to 6. A line taller than
// 36 gives 0, not a negative margin.
qreal RFTextView::textInset() const {
    // Centres one line in the 36 points the growth steps count with.
    return std::max<qreal>(0, (kLineHeight - lineHeight()) / 2);
}

void RFTextView::applyMargins() {
    // The document's own margin centres a line in 36 points (or keeps a form's edge); the content
    // inset adds to it.
    document()->setDocumentMargin(m_formInset >= 0 ? m_formInset : std::floor(textInset()));
    const int v = int(std::lround(m_extraInset));
    setViewportMargins(0, v, 0, v);
}

// Zero is a real form inset; a negative value brings back the chat bar's insets. The repaint is
// needed because the placeholder's position depends on this too.
void RFTextView::setFormInset(qreal inset) {
    if (inset == m_formInset)
        return;
    m_formInset = inset;
    applyMargins();
    viewport()->update();
}

void RFTextView::setContentInset(qreal inset) {
    if (inset == m_extraInset)
        return;
    m_extraInset = inset;
    applyMargins();
}

// Wraps each paragraph again in a layout of its own and counts the lines. With a 22-point line,
// three lines need 36 + 2 * 22 = 80. The width is at least 1, so a view not yet laid out can still
// be measured.
qreal RFTextView::contentHeight() const {
    const qreal width = std::max<qreal>(1, viewport()->width());
    int lines = 0;
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        QTextLayout layout(block.text(), font());
        layout.setTextOption(option);
        layout.beginLayout();
        int blockLines = 0;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            ++blockLines;
        }
        layout.endLayout();
        // An empty paragraph still takes up a line, so an empty text measures 36.
        lines += std::max(1, blockLines);
    }
    // Whole points, as the phone rounds the fitted height up.
    return std::ceil(kLineHeight + (lines - 1) * lineHeight() - 1e-6);
}

// The scroll bar is hidden by policy but still holds the scroll range, so it can be driven from
// code.
void RFTextView::scrollToBottom() {
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

void RFTextView::scrollToTop() {
    verticalScrollBar()->setValue(0);
}

// An estimate from the length alone, ignoring newlines and the view's width: 32 characters give 1,
// 33 give 2, 66 give 3. contentHeight() is the one that measures real wrapping.
int RFTextView::numberOfLinesForMessage(const QString &text) {
    return int(text.size() / maxCharactersPerLine()) + 1;
}

void RFTextView::keyPressEvent(QKeyEvent *e) {
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        // The key is consumed even with no delegate set, so it never reaches the base class, which
        // would insert a line break.
        e->accept();
        if (m_delegate)
            m_delegate->textViewShouldReturn(this);
        return;
    }
    if (e->key() == Qt::Key_Backspace && !textCursor().hasSelection()) {
        // A face token goes whole; the owner knows the rule. A selection is deleted as usual.
        const QString text = toPlainText();
        // "hi[a]" goes to the delegate, while "[a]hi" falls through to the normal deletion because
        // it doesn't end in a bracket.
        if (text.contains(QLatin1Char('[')) && text.contains(QLatin1Char(']')) &&
            text.endsWith(QLatin1Char(']'))) {
            e->accept();
            if (m_delegate)
                m_delegate->textViewDeleteBackward(this);
            return;
        }
    }
    QPlainTextEdit::keyPressEvent(e);
}

void RFTextView::mousePressEvent(QMouseEvent *e) {
    // The delegate is asked only while the view lacks focus; later taps just move the cursor. On a
    // refusal the base class never sees the press.
    if (!hasFocus()) {
        if (m_delegate && !m_delegate->textViewShouldBeginEditing(this)) {
            e->accept();
            return;
        }
        setFocus(Qt::MouseFocusReason);
    }
    QPlainTextEdit::mousePressEvent(e);
}

// Runs for any focus gain, including one set from code or by the window becoming active again, so
// the delegate may hear it without a tap.
void RFTextView::focusInEvent(QFocusEvent *e) {
    QPlainTextEdit::focusInEvent(e);
    if (m_delegate)
        m_delegate->textViewDidBeginEditing(this);
}

void RFTextView::paintEvent(QPaintEvent *e) {
    QPlainTextEdit::paintEvent(e);
    if (!m_placeHolder.isEmpty() && document()->isEmpty()) {
        QPainter p(viewport());
        p.setFont(font());
        p.setPen(m_placeHolderColor);
        // The placeholder sits 7 points in from the view's edges, 7.5 from its top; in a form, where
        // the text's first line starts.
        const qreal m = m_formInset;
        // The painter works in viewport coordinates, so the view's rectangle is shifted back by
        // the viewport's position. With a content inset of 4 the top becomes 7.5 - 4 = 3.5, and
        // the placeholder stays put in the view.
        const QRectF box = m >= 0 ? QRectF(viewport()->rect()).adjusted(m, m, -m, -m)
                                  : QRectF(rect()).adjusted(7, 7.5, -7, -7.5).translated(-viewport()->pos());
        const QString shown = QFontMetricsF(font()).elidedText(m_placeHolder, Qt::ElideRight, box.width());
        p.drawText(box, Qt::AlignLeft | Qt::AlignTop, shown);
    }
}
