/*
 * Shows a copy bubble over a label and takes it away again. A long press or a context menu event
 * leads to showCopyMenu, which makes the bubble as a child of the window and starts watching the
 * application's events; hideCopyMenu undoes both. A tap on the bubble copies the text, hides the
 * bubble, then emits copied.
 */
#include "platform/ui/views/CopyableLabel.h"

#include "platform/ui/gestures/LongPressGestureRecognizer.h"
#include "platform/ui/system/Clipboard.h"
#include "platform/ui/views/Button.h"
#include "platform/ui/views/View.h"

#include <QApplication>
#include <QContextMenuEvent>

namespace ui {

CopyableLabel::CopyableLabel(QWidget *parent)
    : Label(parent), m_longPress(new LongPressGestureRecognizer(this)) {
    m_longPress->setCancelsTouchesInView(false);
    addGestureRecognizer(this, m_longPress);
    connect(m_longPress, &GestureRecognizer::action, this, [this] {
        if (m_longPress->state() == GestureState::Began)
            showCopyMenu();
    });
}

CopyableLabel::CopyableLabel(const QString &text, QWidget *parent) : CopyableLabel(parent) {
    setText(text);
}

CopyableLabel::~CopyableLabel() {
    hideCopyMenu();
}

Button *CopyableLabel::copyButton() const {
    return m_bubble;
}

void CopyableLabel::contextMenuEvent(QContextMenuEvent *e) {
    e->accept();
    showCopyMenu();
}

void CopyableLabel::showCopyMenu() {
    if (text().isEmpty())
        return;
    QWidget *top = window();
    if (!m_bubble) {
        m_bubble = new Button(top);
        m_bubble->setTitle(QStringLiteral("复制"));
        m_bubble->setTitleColor(Qt::white);
        m_bubble->setPixelFont(14);
        m_bubble->setBackgroundColor(QColor(30, 30, 30, 230));
        connect(m_bubble, &Button::touchUpInside, this, [this] {
            const QString copiedText = text();
            Clipboard::setString(copiedText);
            hideCopyMenu();
            emit copied(copiedText);
        });
        qApp->installEventFilter(this);
    }
    // Above the label when there is room, else below it.
    const QSizeF size(56, 32);
    const QPointF origin = mapTo(top, QPoint(0, 0));
    // With a height of 32 and a gap of 4, a label at y 50 puts the bubble at 14; at y 20 it would
    // be -16, so it goes below.
    qreal y = origin.y() - size.height() - 4;
    if (y < 0)
        y = origin.y() + height() + 4;
    const qreal x =
        std::clamp<qreal>(origin.x() + (width() - size.width()) / 2, 0, top->width() - size.width());
    ui::setFrame(m_bubble, QRectF(QPointF(x, y), size));
    m_bubble->show();
    m_bubble->raise();
}

void CopyableLabel::hideCopyMenu() {
    if (!m_bubble)
        return;
    qApp->removeEventFilter(this);
    m_bubble->hide();
    // Deleted later, since this can run inside the bubble's own touchUpInside signal.
    m_bubble->deleteLater();
    m_bubble = nullptr;
}

bool CopyableLabel::eventFilter(QObject *obj, QEvent *e) {
    if (m_bubble && e->type() == QEvent::MouseButtonPress && obj->isWidgetType()) {
        auto *w = static_cast<QWidget *>(obj);
        // A press on the bubble must not close it, or it would be gone before its tap completes; a
        // press on the label leaves it open too.
        if (w != m_bubble && !m_bubble->isAncestorOf(w) && w != this)
            hideCopyMenu();
    }
    return false;
}

} // namespace ui
