/*
 * Shows alerts and action sheets in one shared window, each over a dimmed backdrop that fills it.
 * show() builds the rows, lists the alert and lets the subclass animate it in. A button reports
 * its index through clickButtonAtIndex(), which runs the handler and then dismisses. Dismissal
 * fades the alert out, hides the window if no other alert is visible, schedules deletion and calls
 * the dismiss handler last. An alert can be shown once only, since it deletes itself afterwards.
 */
#include "platform/ui/controllers/AlertView.h"

#include "platform/ui/system/Window.h"
#include "platform/ui/views/Animator.h"
#include "platform/ui/views/Button.h"
#include "platform/ui/views/Label.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

namespace ui {

namespace {

// Guarded pointers, because an alert may be deleted without being dismissed; its entry then turns
// null and is skipped or pruned.
QList<QPointer<AlertBase>> &shownAlerts() {
    static QList<QPointer<AlertBase>> list;
    return list;
}

Window *alertWindow() {
    static QPointer<Window> window;
    // The guarded pointer makes a new window if the old one was destroyed.
    if (!window) {
        window = new Window(WindowLevelAlert);
        window->setObjectName(QStringLiteral("AlertWindow"));
    }
    return window;
}

void hideAlertWindowIfEmpty() {
    // Visibility decides who stays, so an alert must be hidden before this is called or it keeps
    // the window up.
    shownAlerts().removeIf([](const QPointer<AlertBase> &a) { return !a || !a->isVisible(); });
    if (shownAlerts().isEmpty())
        alertWindow()->hide();
}

const QColor kButtonBlue(0, 122, 255);
const QColor kDestructiveRed(255, 59, 48);
const QColor kAlertBackground(248, 248, 248);
const QColor kSeparator(220, 220, 224);
const double kFadeSeconds = 0.2;
// Lines between rows are one point: a half-point line has no whole pixel on this screen, and
// every second one would vanish in the rounding.
const qreal kLine = 1;

// The alert's rounded box. It draws its rows' background and the lines between them itself, so that
// the buttons along its bottom edge (which draw no background) leave its bottom corners round too.
class AlertBox : public View {
public:
    using View::View;
    // In the box's own coordinates; whoever changes the list must call update().
    QList<QRectF> separators;

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath box;
        box.addRoundedRect(QRectF(rect()), cornerRadius(), cornerRadius());
        p.setClipPath(box);
        p.fillRect(rect(), kAlertBackground);
        for (const QRectF &line : separators)
            p.fillRect(pixelRect(line), kSeparator);
    }
};

} // namespace

AlertBase::AlertBase(const QString &title) : m_title(title) {
    setBackgroundColor(QColor(0, 0, 0, 100));
}

int AlertBase::addButtonWithTitle(const QString &title) {
    m_buttons << title;
    // The index follows the order of adding and is what the handlers receive, wherever the button
    // is placed.
    return int(m_buttons.size()) - 1;
}

QList<AlertBase *> AlertBase::visibleAlerts() {
    QList<AlertBase *> list;
    for (const auto &a : shownAlerts())
        if (a && a->isVisible())
            list << a.data();
    return list;
}

void AlertBase::show() {
    // A dismissed alert cannot come back, and one dismissed before its first show never appears.
    if (m_shown || m_dismissed)
        return;
    m_shown = true;
    Window *w = alertWindow();
    setParent(w);
    setFrame(ui::bounds(w));
    setAutoresizingMask(this, FlexibleSize);
    // Rows are built after the frame is set, since their layout uses the bounds, and before
    // placeForShow(), which may animate from the finished layout.
    build();
    QWidget::show();
    raise();
    shownAlerts() << this;
    w->show();
    Screen::mainScreen().restack();
    placeForShow();
}

void AlertBase::clickButtonAtIndex(int index) {
    if (!m_shown || m_dismissed)
        return;
    // Keep the handler alive even if it replaces itself.
    Handler handler = m_onClick;
    if (handler)
        handler(index);
    // If the handler has dismissed the alert itself, this call returns at once.
    dismissWithClickedButtonIndex(index, true);
}

void AlertBase::dismissWithClickedButtonIndex(int, bool animated) {
    if (m_dismissed)
        return;
    // Set at the start of the fade rather than its end, so a second tap or call meanwhile does
    // nothing.
    m_dismissed = true;
    setUserInteractionEnabled(this, false);
    QPointer<AlertBase> self(this);
    auto gone = [self](bool) {
        // The alert may have been deleted during the fade.
        if (!self)
            return;
        self->m_shown = false;
        self->QWidget::hide();
        hideAlertWindowIfEmpty();
        // The handler is moved out and called after all the cleanup, so it can show another alert,
        // which brings the window up again.
        auto onDismiss = std::move(self->m_onDismiss);
        self->deleteLater();
        if (onDismiss)
            onDismiss();
    };
    // An alert that was never shown has nothing to fade and is cleaned up right away.
    if (animated && m_shown)
        Animator::animate(kFadeSeconds, {Change::alphaTo(this, 0)}, gone);
    else
        gone(true);
}

AlertView::AlertView(const QString &title, const QString &message, const QString &cancelButtonTitle,
                     const QStringList &otherButtonTitles)
    : AlertBase(title), m_message(message) {
    // Cancel is added first and gets index 0 when it has a title; the others follow. With an empty
    // title they start at 0.
    if (!cancelButtonTitle.isEmpty())
        m_cancelIndex = addButtonWithTitle(cancelButtonTitle);
    for (const QString &t : otherButtonTitles)
        addButtonWithTitle(t);
}

void AlertView::build() {
    m_box = new AlertBox(this);
    m_box->setCornerRadius(12);
    auto *title = new Label(m_title, m_box);
    title->setObjectName(QStringLiteral("title"));
    title->setPixelFont(17, true);
    title->setNumberOfLines(0);
    title->setAlignment(Qt::AlignCenter);
    title->setTextColor(Qt::black);
    auto *message = new Label(m_message, m_box);
    message->setObjectName(QStringLiteral("message"));
    message->setPixelFont(13);
    message->setNumberOfLines(0);
    message->setAlignment(Qt::AlignCenter);
    message->setTextColor(Qt::black);
    for (int i = 0; i < m_buttons.size(); ++i) {
        auto *b = new Button(m_box);
        b->setObjectName(QStringLiteral("button%1").arg(i));
        b->setTitle(m_buttons.at(i));
        b->setTitleColor(kButtonBlue);
        b->setPixelFont(17, i == m_cancelIndex);
        connect(b, &Button::touchUpInside, this, [this, i] { clickButtonAtIndex(i); });
    }
    layoutSubviews();
}

void AlertView::layoutSubviews() {
    // show() sets the frame before build() has made the box, so layout can be asked for too early.
    if (!m_box)
        return;
    const qreal w = 270, pad = 16, buttonH = 44;
    auto *title = m_box->findChild<Label *>(QStringLiteral("title"));
    auto *message = m_box->findChild<Label *>(QStringLiteral("message"));
    qreal y = 20;
    for (Label *l : {title, message}) {
        // An empty label takes no height and no gap.
        if (l->text().isEmpty()) {
            l->hide();
            continue;
        }
        const QSizeF s = l->sizeThatFits(QSizeF(w - 2 * pad, 0));
        ui::setFrame(l, QRectF(pad, y, w - 2 * pad, s.height()));
        y += s.height() + 4;
    }
    y += 16;
    const int n = int(m_buttons.size());
    const bool sideBySide = n == 2;
    // Two buttons share a row, cancel on the left; otherwise one row each, cancel last.
    QList<int> order;
    // With cancel at index 0 and three buttons the order becomes 1, 2, 0. The object names keep
    // the original indexes, so only the positions change.
    for (int i = 0; i < n; ++i)
        if (i != m_cancelIndex)
            order << i;
    if (m_cancelIndex >= 0)
        sideBySide ? order.prepend(m_cancelIndex) : order.append(m_cancelIndex);
    QList<QRectF> separators;
    for (int k = 0; k < order.size(); ++k) {
        auto *b = m_box->findChild<Button *>(QStringLiteral("button%1").arg(order.at(k)));
        QRectF f;
        // The left button is 134 wide, the dividing line lies at x = 134 and the right button
        // starts at 135.
        if (sideBySide)
            f = QRectF(k ? w / 2 : 0, y + kLine, k ? w / 2 : w / 2 - kLine, buttonH);
        else
            f = QRectF(0, y + kLine + k * (buttonH + kLine), w, buttonH);
        ui::setFrame(b, f);
        separators << QRectF(0, f.top() - kLine, w, kLine);
        if (sideBySide && k)
            separators << QRectF(w / 2 - kLine, f.top(), kLine, buttonH);
    }
    static_cast<AlertBox *>(m_box)->separators = separators;
    m_box->update();
    const qreal rows = sideBySide ? 1 : n;
    // With a 20-point title and no message y is 20 + 20 + 4 + 16 = 60. Three stacked buttons then
    // give 60 + 3 * 45 = 195, the bottom of the last one.
    const qreal h = y + rows * (buttonH + kLine);
    QRectF box(0, 0, w, h);
    box.moveCenter(bounds().center());
    ui::setFrame(m_box, box);
}

void AlertView::placeForShow() {
    ui::setAlpha(this, 0);
    Animator::animate(kFadeSeconds, {Change::alphaTo(this, 1)});
}

ActionSheet::ActionSheet(const QString &title, const QString &cancelButtonTitle,
                         const QString &destructiveButtonTitle, const QStringList &otherButtonTitles)
    : AlertBase(title) {
    // Destructive comes first and cancel last, so indexes match the rows from top to bottom.
    if (!destructiveButtonTitle.isEmpty())
        m_destructiveIndex = addButtonWithTitle(destructiveButtonTitle);
    for (const QString &t : otherButtonTitles)
        addButtonWithTitle(t);
    if (!cancelButtonTitle.isEmpty())
        m_cancelIndex = addButtonWithTitle(cancelButtonTitle);
}

void ActionSheet::build() {
    const bool dark = m_style == Style::BlackTranslucent;
    m_panel = new View(this);
    // The panel's colour shows through the gaps between the opaque rows and so draws the
    // separators.
    m_panel->setBackgroundColor(dark ? QColor(30, 30, 30, 235) : QColor(220, 220, 224));
    if (!m_title.isEmpty()) {
        auto *title = new Label(m_title, m_panel);
        title->setObjectName(QStringLiteral("title"));
        title->setPixelFont(13);
        title->setNumberOfLines(0);
        title->setAlignment(Qt::AlignCenter);
        title->setTextColor(dark ? QColor(200, 200, 200) : QColor(143, 143, 143));
        title->setBackgroundColor(dark ? QColor(45, 45, 45) : QColor(248, 248, 248));
    }
    for (int i = 0; i < m_buttons.size(); ++i) {
        auto *b = new Button(m_panel);
        b->setObjectName(QStringLiteral("button%1").arg(i));
        b->setTitle(m_buttons.at(i));
        b->setTitleColor(i == m_destructiveIndex ? kDestructiveRed : (dark ? Qt::white : kButtonBlue));
        b->setPixelFont(18, i == m_cancelIndex);
        b->setBackgroundColor(dark ? QColor(45, 45, 45) : QColor(248, 248, 248));
        connect(b, &Button::touchUpInside, this, [this, i] { clickButtonAtIndex(i); });
    }
    layoutSubviews();
}

void ActionSheet::mouseReleaseEvent(QMouseEvent *e) {
    // A tap on the dimmed area is the cancel button, as on the phone.
    if (m_cancelIndex >= 0 && m_panel && !ui::frame(m_panel).contains(e->position()))
        clickButtonAtIndex(m_cancelIndex);
}

void ActionSheet::layoutSubviews() {
    if (!m_panel)
        return;
    const qreal w = bounds().width(), rowH = 57, gap = 6;
    qreal y = 0;
    if (auto *title = m_panel->findChild<Label *>(QStringLiteral("title"))) {
        // The text gets 16 points at each side and 12 above and below, but the row is at least 44
        // high: 16 points of text give 44, 48 give 72.
        const qreal h = std::max<qreal>(44, title->sizeThatFits(QSizeF(w - 32, 0)).height() + 24);
        ui::setFrame(title, QRectF(0, y, w, h));
        y += h + kLine;
    }
    for (int i = 0; i < m_buttons.size(); ++i) {
        if (i == m_cancelIndex)
            continue;
        ui::setFrame(m_panel->findChild<Button *>(QStringLiteral("button%1").arg(i)), QRectF(0, y, w, rowH));
        y += rowH + kLine;
    }
    // Cancel stands apart by the extra gap. Two other buttons and no title give 2 * 58 + 6 + 57 =
    // 179 in all.
    if (m_cancelIndex >= 0) {
        y += gap;
        ui::setFrame(m_panel->findChild<Button *>(QStringLiteral("button%1").arg(m_cancelIndex)),
                     QRectF(0, y, w, rowH));
        y += rowH;
    }
    // Placing the panel during its slide would make it jump to the end position.
    if (!Animator::isAnimating(m_panel))
        ui::setFrame(m_panel, QRectF(0, bounds().height() - y, w, y));
}

void ActionSheet::placeForShow() {
    // build() has already laid the panel out at its final place; it starts one panel height lower,
    // just below the edge.
    const QRectF shown = ui::frame(m_panel);
    ui::setFrame(m_panel, shown.translated(0, shown.height()));
    Animator::animate(0.25, {Change::frameTo(m_panel, shown)});
}

} // namespace ui
