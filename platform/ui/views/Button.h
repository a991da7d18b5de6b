#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QHash>
#include <QMarginsF>
#include <QPixmap>

namespace ui {

enum class ControlState { Normal, Highlighted, Disabled, Selected };

// The phone's button: a title, an image and a background image per state, a selected flag independent
// of enabled, and a touch-up-inside signal. It never takes keyboard focus, so a tap on it never takes
// the first responder away from a text input (the chat bar relies on this). The image sits left of the
// title, both centred.
class Button : public QAbstractButton {
    Q_OBJECT
public:
    explicit Button(QWidget *parent = nullptr);

    void setTitle(const QString &title, ControlState state = ControlState::Normal);
    QString title(ControlState state = ControlState::Normal) const;
    QString currentTitle() const;
    void setTitleColor(const QColor &c, ControlState state = ControlState::Normal);
    QColor currentTitleColor() const;
    void setImage(const QPixmap &pm, ControlState state = ControlState::Normal);
    QPixmap image(ControlState state = ControlState::Normal) const;
    QPixmap currentImage() const;
    void setBackgroundImage(const QPixmap &pm, ControlState state = ControlState::Normal);
    QPixmap currentBackgroundImage() const;
    void setBackgroundColor(const QColor &c);
    void setCornerRadius(qreal r);
    void setPixelFont(qreal size, bool bold = false);
    void setTitleEdgeInsets(const QMarginsF &m);
    void setImageEdgeInsets(const QMarginsF &m);

    bool isSelected() const { return m_selected; }
    void setSelected(bool s);
    bool isHighlighted() const { return isDown(); }
    ControlState state() const;

    QSizeF sizeThatFits() const;
    QSize sizeHint() const override;

signals:
    void touchUpInside();

protected:
    void paintEvent(QPaintEvent *e) override;

private:
    template <class T> T pick(const QHash<int, T> &table) const;

    QHash<int, QString> m_titles;
    QHash<int, QColor> m_titleColors;
    QHash<int, QPixmap> m_images;
    QHash<int, QPixmap> m_backgrounds;
    QColor m_backgroundColor = Qt::transparent;
    qreal m_cornerRadius = 0;
    QMarginsF m_titleInsets, m_imageInsets;
    bool m_selected = false;
};

} // namespace ui
