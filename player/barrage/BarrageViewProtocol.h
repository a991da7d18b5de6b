#pragma once

#include <QColor>
#include <QMetaType>
#include <QSizeF>

#include <functional>

// The look every sprite's view takes: background, border, corner radius and a size that overrides
// the one the content asks for (0 x 0: none). The text and image properties come on top of these.
class BarrageViewProtocol {
public:
    QColor backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(const QColor &c) { m_backgroundColor = c; }
    double borderWidth() const { return m_borderWidth; }
    void setBorderWidth(double w) { m_borderWidth = w; }
    QColor borderColor() const { return m_borderColor; }
    void setBorderColor(const QColor &c) { m_borderColor = c; }
    double cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(double r) { m_cornerRadius = r; }
    QSizeF mandatorySize() const { return m_mandatorySize; }
    void setMandatorySize(const QSizeF &s) { m_mandatorySize = s; }

protected:
    ~BarrageViewProtocol() = default;

    // Set directly by the sprites' descriptor parameters.
    QColor m_backgroundColor = Qt::transparent;
    double m_borderWidth = 0;
    QColor m_borderColor = Qt::transparent;
    double m_cornerRadius = 0;
    QSizeF m_mandatorySize{0, 0};
};

using BarrageClickAction = std::function<void()>;
Q_DECLARE_METATYPE(BarrageClickAction)

// What a tap on a sprite's view does (nothing when unset).
class BarrageActionProtocol {
public:
    BarrageClickAction clickAction() const { return m_clickAction; }
    void setClickAction(BarrageClickAction action) { m_clickAction = std::move(action); }

protected:
    ~BarrageActionProtocol() = default;

    BarrageClickAction m_clickAction;
};
