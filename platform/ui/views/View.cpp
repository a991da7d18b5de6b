/*
 * Gives any QWidget a fractional frame, an opacity, an interaction switch and resizing with its
 * parent, and adds a View class with a background and deferred layout. The state lies in dynamic
 * properties of the widget, so plain Qt widgets work as well as Views. Two values are kept apart:
 * the model, which the setters store, and the presentation, which is the widget's geometry and
 * opacity effect. Setters pass the model on to the presentation at once unless an animating
 * property is set. A new size goes from `setFrame` down through the children that have a mask,
 * each of which is set by `setFrame` in turn.
 */
#include "platform/ui/views/View.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPointer>
#include <QResizeEvent>
#include <QTextEdit>
#include <QWindow>

#include <algorithm>

#include <cmath>

namespace ui {

namespace {

const char *const kFrameProp = "_ui_frame";
const char *const kAlphaProp = "_ui_alpha";
const char *const kInteractionProp = "_ui_noInteraction";
const char *const kMaskProp = "_ui_autoresize";
const char *const kLastSizeProp = "_ui_lastSize";
// While one of these two is true, the setters store the model and leave the widget's geometry or
// opacity alone.
const char *const kAnimatingFrameProp = "_ui_animating_frame";
const char *const kAnimatingAlphaProp = "_ui_animating_alpha";
const char *const kPressableFadeProp = "_ui_pressable_fade";

const QEvent::Type kLayoutEvent = QEvent::Type(QEvent::registerEventType());

// Spreads `delta` over the flexible parts of one axis in proportion to their sizes, as the phone does.
void resizeAxis(qreal &lead, qreal &size, qreal trail, bool flexLead, bool flexSize, bool flexTrail,
                qreal delta) {
    const int flexCount = int(flexLead) + int(flexSize) + int(flexTrail);
    if (flexCount == 0 || delta == 0)
        return;
    // The trailing part counts in the total but is not handed back, as it is whatever remains.
    // With lead 20 and trail 80 flexible and a delta of 40, lead grows by 40 * 20 / 100 = 8, and
    // the other 32 fall to the trail.
    const qreal total = (flexLead ? lead : 0) + (flexSize ? size : 0) + (flexTrail ? trail : 0);
    auto share = [&](bool flex, qreal part) -> qreal {
        if (!flex)
            return 0;
        // Flexible parts that are all of size zero give no proportion, so they share the delta
        // equally.
        return total > 0 ? delta * part / total : delta / flexCount;
    };
    const qreal leadShare = share(flexLead, lead);
    const qreal sizeShare = share(flexSize, size);
    lead += leadShare;
    size = std::max<qreal>(0, size + sizeShare);
}

// `f`, a child's frame in a parent of size `before`, as its mask lays it out in one of size `now`.
QRectF autoresized(const QRectF &f, unsigned mask, const QSizeF &before, const QSizeF &now) {
    qreal x = f.x(), w = f.width(), y = f.y(), h = f.height();
    resizeAxis(x, w, before.width() - f.right(), mask & FlexibleLeftMargin, mask & FlexibleWidth,
               mask & FlexibleRightMargin, now.width() - before.width());
    resizeAxis(y, h, before.height() - f.bottom(), mask & FlexibleTopMargin, mask & FlexibleHeight,
               mask & FlexibleBottomMargin, now.height() - before.height());
    return QRectF(x, y, w, h);
}

class AutoresizeFilter : public QObject {
public:
    static AutoresizeFilter &instance() {
        static auto *f = new AutoresizeFilter;
        return *f;
    }
    void watch(QWidget *parent) {
        if (!parent)
            return;
        // A size already noted is kept: the children were last laid out for it, and the next
        // resize is measured from it.
        if (!parent->property(kLastSizeProp).isValid())
            parent->setProperty(kLastSizeProp, QSizeF(ui::frame(parent).size()));
        parent->removeEventFilter(this);
        parent->installEventFilter(this);
    }

    // Moves the children that follow their parent's size from the size last seen to `now`. Runs both
    // from ui::setFrame (at once, even while the parent is hidden and Qt holds its resize event back)
    // and from the parent's resize event (for sizes set through Qt's own calls); the size last seen
    // makes the second of the two a no-op.
    static void resizeChildren(QWidget *parent, const QSizeF &now) {
        const QVariant last = parent->property(kLastSizeProp);
        // Noted before any child moves, so that a nested call with the same size stops at the
        // comparison below.
        parent->setProperty(kLastSizeProp, now);
        if (!last.isValid())
            return;
        const QSizeF before = last.toSizeF();
        if (before == now)
            return;
        for (QObject *o : parent->children()) {
            if (!o->isWidgetType())
                continue;
            auto *child = static_cast<QWidget *>(o);
            const unsigned mask = autoresizingMask(child);
            if (!mask || child->isWindow())
                continue;
            // Goes through `setFrame`, so the child's own followers are resized too, down the
            // tree.
            setFrame(child, autoresized(frame(child), mask, before, now));
        }
    }

protected:
    bool eventFilter(QObject *obj, QEvent *e) override {
        if (e->type() == QEvent::Resize && obj->isWidgetType()) {
            auto *parent = static_cast<QWidget *>(obj);
            // `frame` gives the fractional size where it still matches the geometry, the same
            // value `setFrame` passes; the whole-pixel size would look like another change.
            resizeChildren(parent, frame(parent).size());
        }
        return false;
    }
};

bool isTextInput(const QWidget *w) {
    return qobject_cast<const QLineEdit *>(w) || qobject_cast<const QTextEdit *>(w) ||
           qobject_cast<const QPlainTextEdit *>(w) || qobject_cast<const QAbstractSpinBox *>(w);
}

} // namespace

QRect pixelRect(const QRectF &f) {
    // Edges are rounded, not origin and size, so adjacent views never leave a gap between them.
    const int left = int(std::lround(f.left()));
    const int top = int(std::lround(f.top()));
    const int right = int(std::lround(f.right()));
    const int bottom = int(std::lround(f.bottom()));
    return QRect(left, top, std::max(0, right - left), std::max(0, bottom - top));
}

QRectF frame(const QWidget *w) {
    if (!w)
        return {};
    const QVariant v = w->property(kFrameProp);
    if (v.isValid()) {
        const QRectF f = v.toRectF();
        // Somebody may have moved the widget with Qt's own calls; then the widget's place wins.
        if (w->property(kAnimatingFrameProp).toBool() || pixelRect(f) == w->geometry())
            return f;
    }
    // Also the answer for a widget that was never given a frame.
    return QRectF(w->geometry());
}

void setFrame(QWidget *w, const QRectF &f) {
    if (!w)
        return;
    const QRectF old = ui::frame(w);
    // Stored before the geometry changes: a resize event sent from `setGeometry` already reads the
    // new frame.
    w->setProperty(kFrameProp, f);
    if (!w->property(kAnimatingFrameProp).toBool())
        w->setGeometry(pixelRect(f));
    if (old.size() != f.size() && w->property(kLastSizeProp).isValid())
        AutoresizeFilter::resizeChildren(w, f.size());
    // Announced last, when the geometry and the children have been dealt with. Only a View has the
    // signal.
    if (old != f) {
        if (auto *v = qobject_cast<View *>(w))
            emit v->frameChanged(old, f);
    }
}

QRectF bounds(const QWidget *w) {
    return QRectF(QPointF(0, 0), ui::frame(w).size());
}

QPointF center(const QWidget *w) {
    return ui::frame(w).center();
}

void setCenter(QWidget *w, const QPointF &c) {
    QRectF f = ui::frame(w);
    f.moveCenter(c);
    ui::setFrame(w, f);
}

qreal alpha(const QWidget *w) {
    const QVariant v = w ? w->property(kAlphaProp) : QVariant();
    return v.isValid() ? v.toReal() : 1.0;
}

void setAlpha(QWidget *w, qreal a) {
    if (!w)
        return;
    a = std::clamp<qreal>(a, 0, 1);
    w->setProperty(kAlphaProp, a);
    // Reads the alpha just stored, so it has to follow the property.
    detail::updateHitTesting(w);
    if (!w->property(kAnimatingAlphaProp).toBool())
        detail::applyPresentationAlpha(w, a);
}

bool isUserInteractionEnabled(const QWidget *w) {
    return w && !w->property(kInteractionProp).toBool();
}

void setUserInteractionEnabled(QWidget *w, bool enabled) {
    if (!w)
        return;
    // An invalid QVariant removes the property, so a widget without it counts as enabled.
    w->setProperty(kInteractionProp, enabled ? QVariant() : QVariant(true));
    detail::updateHitTesting(w);
}

QWidget *controlAt(QWidget *root, const QPoint &pos) {
    if (!root)
        return nullptr;
    // Climbs from the deepest child, so a label inside a button gives the button. `root` itself is
    // not considered.
    for (QWidget *w = root->childAt(pos); w && w != root; w = w->parentWidget())
        if (qobject_cast<QAbstractButton *>(w) || qobject_cast<QAbstractSlider *>(w) || isTextInput(w))
            return w;
    return nullptr;
}

void setAutoresizingMask(QWidget *w, unsigned mask) {
    if (!w)
        return;
    // A widget without a parent keeps its mask, and `addSubview` starts the watching once it has
    // one.
    w->setProperty(kMaskProp, mask);
    if (mask)
        AutoresizeFilter::instance().watch(w->parentWidget());
}

unsigned autoresizingMask(const QWidget *w) {
    return w ? w->property(kMaskProp).toUInt() : 0;
}

void addSubview(QWidget *parent, QWidget *child) {
    if (!parent || !child)
        return;
    // Read before `setParent`, which hides the widget itself; a child hidden by an explicit call
    // must stay hidden.
    const bool explicitlyHidden =
        child->testAttribute(Qt::WA_WState_ExplicitShowHide) && child->testAttribute(Qt::WA_WState_Hidden);
    if (child->parentWidget() != parent) {
        // `setParent` moves the child to the new parent's origin, so the frame is taken before and
        // put back after.
        const QRectF f = ui::frame(child);
        child->setParent(parent);
        ui::setFrame(child, f);
        if (autoresizingMask(child))
            AutoresizeFilter::instance().watch(parent);
    }
    // Done for a child that was already here too: adding it again brings it to the front.
    child->raise();
    if (!explicitlyHidden)
        child->show();
}

// Afterwards the widget has no parent to delete it, so its lifetime is the caller's. Clearing the
// explicit mark left by `hide` lets `addSubview` show it again.
void removeFromSuperview(QWidget *w) {
    if (!w || !w->parentWidget())
        return;
    w->hide();
    w->setParent(nullptr);
    // setParent(nullptr) made it a would-be window; keep it a plain hidden view until it is added again.
    w->setAttribute(Qt::WA_WState_ExplicitShowHide, false);
}

void bringSubviewToFront(QWidget *w) {
    if (w)
        w->raise();
}

QWidget *findFirstResponder(QWidget *root) {
    if (!root)
        return nullptr;
    QWidget *focus = QApplication::focusWidget();
    if (!focus)
        focus = root->window()->focusWidget();
    // Focus on something other than a text input, such as a button, gives null.
    if (focus && isTextInput(focus) && (focus == root || root->isAncestorOf(focus)) && focus->hasFocus())
        return focus;
    return nullptr;
}

bool becomeFirstResponder(QWidget *w) {
    if (!w || !w->isEnabled())
        return false;
    w->setFocus(Qt::OtherFocusReason);
    // Asks the window rather than `hasFocus`, so it also holds in an inactive window, which keeps
    // the focus for when it is activated.
    return w->window()->focusWidget() == w;
}

void resignFirstResponder(QWidget *w) {
    if (w && w->hasFocus())
        w->clearFocus();
    else if (w && w->window()->focusWidget() == w)
        w->clearFocus();
}

void endEditing(QWidget *root) {
    if (!root)
        return;
    // Whatever holds the focus at or below `root` loses it, text input or not.
    QWidget *focus = root->window()->focusWidget();
    if (focus && (focus == root || root->isAncestorOf(focus)))
        focus->clearFocus();
}

namespace detail {

// During a fade that allows user interaction the view counts as shown when either end of the fade
// is: a control fading out still acts until its fade has ended.
void updateHitTesting(QWidget *w) {
    qreal seen = alpha(w);
    // Fading from 1 to 0 with 0.4 still showing, the model is 0 but `seen` is 0.4, so clicks still
    // arrive. Nothing here follows the effect: this must be called again when the fade ends.
    if (w->property(kPressableFadeProp).toBool())
        seen = std::max(seen, presentationAlpha(w));
    const bool transparent = !isUserInteractionEnabled(w) || seen < 0.01;
    w->setAttribute(Qt::WA_TransparentForMouseEvents, transparent);
}

void applyPresentationFrame(QWidget *w, const QRectF &f) {
    if (w)
        w->setGeometry(pixelRect(f));
}

void applyPresentationAlpha(QWidget *w, qreal a) {
    if (!w)
        return;
    auto *effect = qobject_cast<QGraphicsOpacityEffect *>(w->graphicsEffect());
    // At full opacity the effect is taken off, as drawing through one costs an extra offscreen
    // picture. An effect of another kind stays here, but below 1 it is replaced, and Qt deletes
    // it.
    if (a >= 1.0) {
        if (effect)
            w->setGraphicsEffect(nullptr);
        return;
    }
    if (!effect) {
        effect = new QGraphicsOpacityEffect(w);
        w->setGraphicsEffect(effect);
    }
    effect->setOpacity(a);
}

// Where the mask puts `w` for the size its parent has on the screen now. If the parent's frame is
// 300 wide but it shows at 250, a child filling it with a flexible width comes out 250 wide.
QRectF followingFrame(const QWidget *w) {
    const QWidget *parent = w->parentWidget();
    if (!parent)
        return frame(w);
    return autoresized(frame(w), autoresizingMask(w), frame(parent).size(), QSizeF(parent->size()));
}

QRectF presentationFrame(const QWidget *w) {
    const QRectF model = ui::frame(w);
    // The fractional model is returned while the widget stands on its pixels, otherwise the
    // whole-pixel geometry.
    return pixelRect(model) == w->geometry() ? model : QRectF(w->geometry());
}

qreal presentationAlpha(const QWidget *w) {
    if (auto *effect = qobject_cast<QGraphicsOpacityEffect *>(w->graphicsEffect()))
        return effect->opacity();
    return 1.0;
}

} // namespace detail

View::View(QWidget *parent) : QWidget(parent) {}

View::View(const QRectF &f, QWidget *parent) : QWidget(parent) {
    ui::setFrame(this, f);
}

void View::setBackgroundColor(const QColor &c) {
    m_backgroundColor = c;
    updateOpaque();
    update();
}

void View::setCornerRadius(qreal r) {
    m_cornerRadius = r;
    updateOpaque();
    update();
}

void View::setOpaqueWhenFilled(bool opaque) {
    m_opaqueWhenFilled = opaque;
    updateOpaque();
}

void View::updateOpaque() {
    // The attribute tells Qt not to paint what lies behind, so it needs each pixel covered: a
    // translucent colour or rounded corners would leave old pixels showing.
    if (m_opaqueWhenFilled)
        setAttribute(Qt::WA_OpaquePaintEvent, m_backgroundColor.alpha() == 255 && m_cornerRadius <= 0);
}

void View::setNeedsLayout() {
    // Several requests before the event arrives share one layout.
    if (m_layoutPending)
        return;
    m_layoutPending = true;
    QCoreApplication::postEvent(this, new QEvent(kLayoutEvent));
}

void View::layoutIfNeeded() {
    if (m_layoutPending)
        runLayout();
}

QSizeF View::sizeThatFits(const QSizeF &) const {
    return frame().size();
}

void View::sizeToFit() {
    const QRectF f = frame();
    setFrame(QRectF(f.topLeft(), sizeThatFits(f.size())));
}

void View::runLayout() {
    // Cleared first, so that a `setNeedsLayout` from inside `layoutSubviews` queues another pass
    // instead of being lost.
    m_layoutPending = false;
    layoutSubviews();
}

void View::resizeEvent(QResizeEvent *e) {
    QWidget::resizeEvent(e);
    // Lays out at once, which also settles a pending request.
    runLayout();
}

bool View::event(QEvent *e) {
    if (e->type() == kLayoutEvent) {
        // The layout may have run since the event was posted, by `layoutIfNeeded` or a resize; the
        // event then does nothing.
        if (m_layoutPending)
            runLayout();
        return true;
    }
    return QWidget::event(e);
}

void View::paintEvent(QPaintEvent *) {
    if (m_backgroundColor.alpha() == 0)
        return;
    QPainter p(this);
    if (m_cornerRadius > 0) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(m_backgroundColor);
        p.drawRoundedRect(QRectF(rect()), m_cornerRadius, m_cornerRadius);
    } else {
        // Fills the whole rect, as `updateOpaque` counts on for square corners.
        p.fillRect(rect(), m_backgroundColor);
    }
}

} // namespace ui
