#pragma once

#include "platform/ui/views/Button.h"

#include <QPointer>
#include <QVariantMap>

#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Label.h"

// A tappable tile that draws its own icon (44 x 44, centred, 6 from the top) over its caption (full
// width, 20 high at y 60, system 12, RGB 51, 51, 51). Its info is an item {"image", "title", "type"}:
// setting it shows the caption and the icon, and the tile keeps it for its target to read "type".
class SharedButton : public ui::Button {
    Q_OBJECT
public:
    explicit SharedButton(QWidget *parent = nullptr);

    ui::ImageView *icon() const { return m_icon; }
    ui::Label *titleLabel() const { return m_titleLabel; }
    QVariantMap info() const { return m_info; }
    void setInfo(const QVariantMap &info);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void layoutSubviews();

    QPointer<ui::ImageView> m_icon;
    QPointer<ui::Label> m_titleLabel;
    QVariantMap m_info;
};
