#pragma once

#include "interaction/hotbarrage/ColorButton.h"

#include "platform/ui/views/Label.h"
#include "platform/ui/views/View.h"

#include <QList>

// The picker's 60-point colour bar: a hairline, the caption "弹幕颜色:" and six colour buttons, the
// chosen one drawn with a ring. The footer shows the choice only; the line model that carries
// the colour belongs to the keyboard.
class HotBarrageFooterView : public ui::View {
    Q_OBJECT
public:
    static constexpr qreal kButtonSize = 30;
    static constexpr qreal kChosenSize = 40;

    explicit HotBarrageFooterView(QWidget *parent = nullptr);

    ui::View *seperateLine() const { return m_seperateLine; }
    ui::Label *captionLabel() const { return m_captionLabel; }
    const QList<ColorButton *> &colorBtnLists() const { return m_colorBtnLists; }
    // The one kept for an @anchor control, which this bar never makes.
    ui::Button *atAnchorBtn() const { return nullptr; }

    // Shows `button` as chosen: it alone gets the ring and grows to 40 x 40 from its origin
    // until the next layout pass puts every button back to 30 x 30.
    void updateColorbtnUI(ColorButton *button);

    // The gap between the buttons for a footer `width` wide whose caption ends at `captionRight`.
    static qreal colorButtonGap(qreal width, qreal captionRight);
    // Where colour button `index` stands.
    static QRectF colorButtonFrame(int index, qreal width, qreal height, qreal captionRight);

signals:
    void colorButtonTapped(ColorButton *button);

protected:
    void layoutSubviews() override;

private:
    ui::View *m_seperateLine;
    ui::Label *m_captionLabel;
    QList<ColorButton *> m_colorBtnLists;
};
