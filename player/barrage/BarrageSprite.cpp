/*
 * Carries a sprite from descriptor parameters to a view on the canvas. Values set by key are
 * checked for type and stored first; activation then builds the view, styles it, sizes it and
 * places it, in that order, because each step needs what the one before produced. After that, each
 * update refreshes validity and frame and passes the frame on to the view. Style fields are copied
 * to the view during activation, so one set later does not change a view already built.
 */
#include "player/barrage/BarrageSprite.h"

#include "platform/foundation/Clock.h"
#include "player/barrage/BarrageSpriteUtility.h"
#include "player/barrage/BarrageSpriteView.h"

#include <cfloat>
#include <cmath>

namespace barrage_value {

// `out` is written only on success, so a refused value leaves the property as it was. QVariant
// does the conversion, so the string "1.5" is taken as well as a number; NaN and infinity are
// refused before they can reach a delay or a frame.
bool toDouble(const QVariant &value, double &out) {
    bool ok = false;
    const double d = value.toDouble(&ok);
    if (!ok || !std::isfinite(d))
        return false;
    out = d;
    return true;
}

// Goes through double, so fractions are dropped: 2.9 gives 2 and -3 gives 0. The range tests must
// come before the cast, since converting an out-of-range double to uint is undefined.
bool toUInt(const QVariant &value, uint &out) {
    double d = 0;
    if (!toDouble(value, d))
        return false;
    // Negative or huge counts clamp instead of wrapping; the users of these values cap them.
    out = d <= 0 ? 0u : d >= double(UINT_MAX) ? UINT_MAX : uint(d);
    return true;
}

bool toColor(const QVariant &value, QColor &out) {
    if (value.metaType().id() != QMetaType::QColor)
        return false;
    out = value.value<QColor>();
    return true;
}

bool toSize(const QVariant &value, QSizeF &out) {
    const int type = value.metaType().id();
    if (type != QMetaType::QSizeF && type != QMetaType::QSize)
        return false;
    const QSizeF s = value.toSizeF();
    if (!std::isfinite(s.width()) || !std::isfinite(s.height()))
        return false;
    out = s;
    return true;
}

bool toString(const QVariant &value, QString &out) {
    if (value.metaType().id() != QMetaType::QString)
        return false;
    out = value.toString();
    return true;
}

} // namespace barrage_value

// The origin starts far outside the canvas and holds no real place until activation finds one.
BarrageSprite::BarrageSprite() : m_birth(Clock::now()), m_origin(FLT_MAX, FLT_MAX) {}

BarrageSprite::~BarrageSprite() = default;

bool BarrageSprite::setValueForKey(const QString &key, const QVariant &value) {
    using namespace barrage_value;
    if (key == u"delay")
        return toDouble(value, m_delay);
    if (key == u"z_index")
        return toUInt(value, m_zIndex);
    if (key == u"backgroundColor")
        return toColor(value, m_backgroundColor);
    if (key == u"borderWidth")
        return toDouble(value, m_borderWidth);
    if (key == u"borderColor")
        return toColor(value, m_borderColor);
    if (key == u"cornerRadius")
        return toDouble(value, m_cornerRadius);
    if (key == u"mandatorySize")
        return toSize(value, m_mandatorySize);
    if (key == u"clickAction") {
        // The stored type must be exactly BarrageClickAction; a bare lambda wrapped in a QVariant
        // is refused.
        if (value.metaType() != QMetaType::fromType<BarrageClickAction>())
            return false;
        m_clickAction = value.value<BarrageClickAction>();
        return true;
    }
    return false;
}

void BarrageSprite::activeWithContext(const BarrageActivationContext &context) {
    // Borrowed for this call only: bindingView() may reach the image cache through it, and it is
    // cleared at the end so that later updates cannot use a context that is gone.
    m_activation = &context;
    m_timestamp = context.timestamp;
    m_view = bindingView();
    configView();
    // One non-zero side is enough to force the size: 100 x 0 gives a frame 100 wide and 0 high,
    // not one fitted to the content.
    if (m_mandatorySize.width() != 0 || m_mandatorySize.height() != 0)
        m_view->setFrame(QRectF(0, 0, m_mandatorySize.width(), m_mandatorySize.height()));
    else
        m_view->sizeToFit();
    // The size must be in m_frame before placement, because originInBounds() subtracts it from the
    // canvas.
    m_frame = m_view->frame();
    m_origin = originInBounds(context.canvasBounds, context.relatedSprites);
    setFrame(QRectF(m_origin, m_frame.size()));
    m_activation = nullptr;
}

void BarrageSprite::updateWithTime(double time) {
    m_valid = validWithTime(time);
    setFrame(rectWithTime(time));
}

void BarrageSprite::releaseView() {
    m_view.reset();
}

void BarrageSprite::clickSpriteView() {
    if (m_clickAction)
        m_clickAction();
}

std::shared_ptr<BarrageSpriteView> BarrageSprite::bindingView() {
    return std::make_shared<BarrageSpriteView>(BarrageSpriteView::Kind::Plain);
}

void BarrageSprite::configView() {
    if (m_cornerRadius > 0) {
        m_view->setCornerRadius(m_cornerRadius);
        m_view->setClipsToBounds(true);
    }
    m_view->setBorderColor(m_borderColor);
    m_view->setBorderWidth(m_borderWidth);
    m_view->setBackgroundColor(m_backgroundColor);
    if (m_clickAction) {
        m_view->setUserInteractionEnabled(true);
        // The view outlives neither the sprite's interest nor the sprite: hold it weakly.
        std::weak_ptr<BarrageSprite> weak = weak_from_this();
        m_view->setTapAction([weak] {
            if (auto sprite = weak.lock())
                sprite->clickSpriteView();
        });
    }
}

// On a canvas 300 wide starting at 0, a sprite 100 wide gets an x from 0 to 200. One wider than
// the canvas puts the upper limit below the lower, and BarrageRandomBetween then returns the left
// edge.
QPointF BarrageSprite::originInBounds(const QRectF &bounds, const BarrageSpriteList &) {
    const double x = BarrageRandomBetween(bounds.x(), bounds.x() + bounds.width() - m_frame.width());
    const double y = BarrageRandomBetween(bounds.y(), bounds.y() + bounds.height() - m_frame.height());
    return QPointF(x, y);
}

QRectF BarrageSprite::rectWithTime(double) {
    return QRectF(m_origin, m_frame.size());
}

bool BarrageSprite::validWithTime(double) {
    return true;
}

void BarrageSprite::setFrame(const QRectF &frame) {
    m_frame = frame;
    // There is no view before activation or after releaseView(); the frame is then only recorded.
    if (m_view)
        m_view->setFrame(frame);
}
