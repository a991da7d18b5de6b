/*
 * Lays out a caption followed by a row of colour buttons and marks the chosen one. The buttons are
 * made in style order, so a button's position in the list equals its style number. A click only
 * emits colorButtonTapped; the mark moves when updateColorbtnUI is called.
 */
#include "interaction/hotbarrage/HotBarrageFooterView.h"

#include "app/util/StringUtil.h"
#include "platform/ui/views/Fonts.h"
#include "platform/ui/views/Images.h"

#include <QPointer>

#include <cmath>

HotBarrageFooterView::HotBarrageFooterView(QWidget *parent) : ui::View(parent) {
    m_seperateLine = new ui::View(this);
    m_seperateLine->setBackgroundColor(QColor(205, 205, 205));
    m_captionLabel = new ui::Label(QStringLiteral("弹幕颜色:"), this);
    m_captionLabel->setPixelFont(14);
    m_captionLabel->setTextColor(QColor(153, 153, 153));
    for (int style = BarrageColorStyleDefault; style <= BarrageColorStyleViolet; ++style) {
        auto *button = new ColorButton(this);
        button->setStyle(style);
        // The guard turns null if the button is destroyed, so the handler never emits a dangling
        // pointer.
        QPointer<ColorButton> guard(button);
        connect(button, &ui::Button::touchUpInside, this, [this, guard] {
            if (guard)
                emit colorButtonTapped(guard);
        });
        m_colorBtnLists.append(button);
    }
    // The first button has the default style, so the bar starts with no colour chosen.
    updateColorbtnUI(m_colorBtnLists.first());
}

qreal HotBarrageFooterView::colorButtonGap(qreal width, qreal captionRight) {
    const qreal m = std::floor(captionRight);
    return std::min<qreal>(30, std::floor((width - m - 6 * kButtonSize) / 7));
}

QRectF HotBarrageFooterView::colorButtonFrame(int index, qreal width, qreal height, qreal captionRight) {
    const qreal m = std::floor(captionRight);
    const qreal g = colorButtonGap(width, captionRight);
    return QRectF(m + g + index * (g + kButtonSize), (height - kButtonSize) / 2, kButtonSize, kButtonSize);
}

void HotBarrageFooterView::layoutSubviews() {
    const qreal w = bounds().width(), h = bounds().height();
    ui::setFrame(m_seperateLine, QRectF(10, 0, w - 20, 0.5));
    // Measured at size 14, the same as the label's font; the two must change together or the
    // caption's frame no longer fits its text.
    const QSizeF text = StringUtil::lg_sizeWithFont(m_captionLabel->text(), ui::systemFont(14));
    const QRectF caption(15, (h - text.height()) / 2, text.width(), text.height());
    ui::setFrame(m_captionLabel, caption);
    for (int i = 0; i < m_colorBtnLists.size(); ++i)
        ui::setFrame(m_colorBtnLists[i], colorButtonFrame(i, w, h, caption.right()));
}

// Clears the ring and the size of every button first, so at most one stays marked; null leaves
// none marked. The ring is a background image, so the colour picture set by setStyle is kept.
void HotBarrageFooterView::updateColorbtnUI(ColorButton *button) {
    for (ColorButton *each : m_colorBtnLists) {
        each->setBackgroundImage(QPixmap(), ui::ControlState::Normal);
        each->setBackgroundImage(QPixmap(), ui::ControlState::Selected);
        const QRectF f = ui::frame(each);
        ui::setFrame(each, QRectF(f.topLeft(), QSizeF(kButtonSize, kButtonSize)));
    }
    if (!button)
        return;
    const QPixmap ring = ui::imageNamed(QStringLiteral("room_caidan_color_select"));
    button->setBackgroundImage(ring, ui::ControlState::Normal);
    button->setBackgroundImage(ring, ui::ControlState::Selected);
    const QRectF f = ui::frame(button);
    ui::setFrame(button, QRectF(f.topLeft(), QSizeF(kChosenSize, kChosenSize)));
}
