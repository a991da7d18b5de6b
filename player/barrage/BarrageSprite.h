#pragma once

#include "player/barrage/BarrageActivationContext.h"
#include "player/barrage/BarrageViewProtocol.h"

#include <QColor>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

class BarrageSpriteView;

// One flying comment: a small model object that builds its view when activated, finds its
// place on the canvas and then moves its view on every tick. The base sprite stands still
// at a random place.
class BarrageSprite : public std::enable_shared_from_this<BarrageSprite>,
                      public BarrageViewProtocol,
                      public BarrageActionProtocol {
public:
    BarrageSprite();
    virtual ~BarrageSprite();
    BarrageSprite(const BarrageSprite &) = delete;
    BarrageSprite &operator=(const BarrageSprite &) = delete;

    // The sprite's class name as descriptors and the renderer's counts spell it.
    virtual QString spriteClassName() const { return QStringLiteral("BarrageSprite"); }

    // Sets the property named `key` from a descriptor parameter. Keys the class does not have,
    // and values of the wrong kind, are ignored; returns whether the value was taken.
    virtual bool setValueForKey(const QString &key, const QVariant &value);

    double delay() const { return m_delay; }
    void setDelay(double delay) { m_delay = delay; }
    double birth() const { return m_birth; }
    double timestamp() const { return m_timestamp; }
    uint z_index() const { return m_zIndex; }
    void setZ_index(uint z) { m_zIndex = z; }
    QPointF origin() const { return m_origin; }
    QPointF position() const { return m_frame.topLeft(); }
    QSizeF size() const { return m_frame.size(); }
    bool isValid() const { return m_valid; }
    std::shared_ptr<BarrageSpriteView> view() const { return m_view; }

    // Called by the renderer.
    virtual void activeWithContext(const BarrageActivationContext &context);
    virtual void updateWithTime(double time);
    // The renderer retires the sprite: its view is gone from the canvas and is let go here.
    void releaseView();

    void clickSpriteView();

protected:
    virtual std::shared_ptr<BarrageSpriteView> bindingView();
    virtual void configView();
    virtual QPointF originInBounds(const QRectF &bounds, const BarrageSpriteList &sprites);
    virtual QRectF rectWithTime(double time);
    virtual bool validWithTime(double time);

    // The activation under way, for views that need the image cache (null outside activation).
    const BarrageActivationContext *activation() const { return m_activation; }
    void setFrame(const QRectF &frame);

private:
    double m_delay = 0;
    double m_birth;
    double m_timestamp = 0;
    uint m_zIndex = 0;
    QPointF m_origin;
    QRectF m_frame;
    bool m_valid = true;
    std::shared_ptr<BarrageSpriteView> m_view;
    const BarrageActivationContext *m_activation = nullptr;
};

// Parameter conversion shared by the sprite classes: each returns whether `value` had the
// kind and stored it.
namespace barrage_value {
bool toDouble(const QVariant &value, double &out);
bool toUInt(const QVariant &value, uint &out);
bool toColor(const QVariant &value, QColor &out);
bool toSize(const QVariant &value, QSizeF &out);
bool toString(const QVariant &value, QString &out);
} // namespace barrage_value
