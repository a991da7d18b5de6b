#pragma once

#include <QColor>
#include <QRectF>
#include <QWidget>

#include <functional>

// The phone's view model over Qt widgets. One point is one device-independent pixel. Frames are kept
// in points with fractions (a 375-point screen halves to 187.5) and rounded to whole pixels in one place
// when applied to the widget. The free functions work on any widget so labels, buttons and Qt's own
// widgets take part in frames, alpha and autoresizing like our views do.
namespace ui {

// How a child follows its parent's size, as the phone's autoresizing mask.
enum Autoresizing : unsigned {
    AutoresizingNone = 0,
    FlexibleLeftMargin = 1 << 0,
    FlexibleWidth = 1 << 1,
    FlexibleRightMargin = 1 << 2,
    FlexibleTopMargin = 1 << 3,
    FlexibleHeight = 1 << 4,
    FlexibleBottomMargin = 1 << 5,
    FlexibleSize = FlexibleWidth | FlexibleHeight,
    FlexibleAll = 0x3f,
};

// The only rounding of points to widget pixels.
QRect pixelRect(const QRectF &frame);

// The frame in the parent's coordinates, in points. While an animation moves the widget this is the
// value it is heading for, as on the phone where the model value changes at once.
QRectF frame(const QWidget *w);
void setFrame(QWidget *w, const QRectF &frame);
QRectF bounds(const QWidget *w); // origin 0, the frame's size
QPointF center(const QWidget *w);
void setCenter(QWidget *w, const QPointF &c);

// Opacity 0..1. Below 0.01 the widget and its subtree let clicks through, as do hidden widgets and
// widgets whose user interaction is off. An animation may keep a fading widget taking clicks
// until its fade ends (AnimationOptions::allowUserInteraction).
qreal alpha(const QWidget *w);
void setAlpha(QWidget *w, qreal alpha);
bool isUserInteractionEnabled(const QWidget *w);
void setUserInteractionEnabled(QWidget *w, bool enabled);

// The control (a button, a switch, a slider, a text input) under `pos` of `root`, in root's
// coordinates, below root itself; null when there is none. On the phone a control takes its own
// touch, enabled or not, so a list or a row never takes a press on one for a tap of its own.
QWidget *controlAt(QWidget *root, const QPoint &pos);

void setAutoresizingMask(QWidget *w, unsigned mask);
unsigned autoresizingMask(const QWidget *w);

// Adds `child` as the front-most subview of `parent` and shows it (unless it was explicitly hidden).
void addSubview(QWidget *parent, QWidget *child);
// Takes the widget out of its parent and hides it; whoever keeps it owns it from then on.
void removeFromSuperview(QWidget *w);
void bringSubviewToFront(QWidget *w);

// The phone's first responder: focus on a text input.
QWidget *findFirstResponder(QWidget *root);
bool becomeFirstResponder(QWidget *w);
void resignFirstResponder(QWidget *w);
void endEditing(QWidget *root); // resigns whatever input below root has focus

namespace detail {
// Used by the animation helper: applies a frame or opacity on screen without changing the model value.
void applyPresentationFrame(QWidget *w, const QRectF &frame);
void applyPresentationAlpha(QWidget *w, qreal alpha);
QRectF presentationFrame(const QWidget *w);
qreal presentationAlpha(const QWidget *w);
// Where a child that follows its parent's size (an autoresizing mask) stands while the parent's
// place on screen is not yet its model frame: its model frame laid out for the parent's size on
// screen.
QRectF followingFrame(const QWidget *w);
// Whether the widget takes clicks, from its alpha (the model value, and the one on screen during a
// fade that allows user interaction) and its user interaction; the animation helper asks again when
// such a fade starts and ends.
void updateHitTesting(QWidget *w);
} // namespace detail

// The base view: a frame in points reported at once with old and new values, one layout place
// (layoutSubviews, run when the size changes or after setNeedsLayout), background colour and an
// optional corner radius that clips the background.
class View : public QWidget {
    Q_OBJECT
public:
    explicit View(QWidget *parent = nullptr);
    explicit View(const QRectF &frame, QWidget *parent = nullptr);

    QRectF frame() const { return ui::frame(this); }
    void setFrame(const QRectF &f) { ui::setFrame(this, f); }
    QRectF bounds() const { return ui::bounds(this); }
    qreal alpha() const { return ui::alpha(this); }
    void setAlpha(qreal a) { ui::setAlpha(this, a); }

    QColor backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(const QColor &c);
    qreal cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(qreal r);
    // A view whose own paint is only its background tells Qt it is opaque while that background
    // fills every pixel of it (no transparency, no rounded corners): Qt then paints nothing of
    // what lies beneath it, and paints it again as soon as the background lets it show through.
    void setOpaqueWhenFilled(bool opaque);

    void setNeedsLayout();
    void layoutIfNeeded();

    // The size this view would like within `size`; the default keeps the current size.
    virtual QSizeF sizeThatFits(const QSizeF &size) const;
    void sizeToFit();

signals:
    void frameChanged(const QRectF &oldFrame, const QRectF &newFrame);

protected:
    virtual void layoutSubviews() {}
    void resizeEvent(QResizeEvent *e) override;
    void paintEvent(QPaintEvent *e) override;
    bool event(QEvent *e) override;

private:
    friend void ui::setFrame(QWidget *, const QRectF &);
    void runLayout();

    void updateOpaque();

    QColor m_backgroundColor = Qt::transparent;
    qreal m_cornerRadius = 0;
    bool m_layoutPending = false;
    bool m_opaqueWhenFilled = false;
};

// A view whose layout is supplied by its owner (a controller laying out its own view).
class LayoutView : public View {
    Q_OBJECT
public:
    using View::View;
    std::function<void()> onLayout;

protected:
    void layoutSubviews() override {
        if (onLayout)
            onLayout();
    }
};

} // namespace ui
