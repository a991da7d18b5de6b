/*
 * Lays an icon and a caption over a button and fills both from the info map. The constructor and
 * each resize run layoutSubviews, which places the children by the current width. paintEvent
 * leaves out the base class's drawing, so it adds only the pressed shade and the children draw the
 * rest.
 */
#include "usercentre/SharedButton.h"

#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Images.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/View.h"

#include <QPainter>

SharedButton::SharedButton(QWidget *parent) : ui::Button(parent) {
    m_icon = new ui::ImageView(this);
    // Without this the icon, not the button, would be the target of a press on it.
    m_icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_titleLabel = new ui::Label(this);
    m_titleLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_titleLabel->setPixelFont(12);
    m_titleLabel->setTextColor(QColor(51, 51, 51));
    m_titleLabel->setAlignment(Qt::AlignCenter);
    layoutSubviews();
}

void SharedButton::setInfo(const QVariantMap &info) {
    m_info = info;
    m_titleLabel->setText(info.value(QStringLiteral("title")).toString());
    m_icon->setImage(ui::imageNamed(info.value(QStringLiteral("image")).toString()));
}

void SharedButton::layoutSubviews() {
    const QRectF b = ui::bounds(this);
    // A width of 80 puts the icon at x 18; the caption ends at y 80, so a lower tile cuts it off.
    ui::setFrame(m_icon, QRectF((b.width() - 44) / 2, 6, 44, 44));
    ui::setFrame(m_titleLabel, QRectF(0, 60, b.width(), 20));
}

void SharedButton::resizeEvent(QResizeEvent *event) {
    ui::Button::resizeEvent(event);
    layoutSubviews();
}

void SharedButton::paintEvent(QPaintEvent *) {
    // The subviews draw the tile; a pressed tile dims a little.
    if (isDown()) {
        QPainter p(this);
        p.fillRect(rect(), QColor(0, 0, 0, 20));
    }
}
