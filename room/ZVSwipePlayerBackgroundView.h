#pragma once

#include "platform/ui/views/View.h"

// The room presenter's backdrop: whatever frame it is made with, it covers the screen in black
// at alpha 0.8. The presenter lays it under the room view and moves it with the room.
class ZVSwipePlayerBackgroundView : public ui::View {
    Q_OBJECT
public:
    static constexpr qreal kAlpha = 0.8;

    explicit ZVSwipePlayerBackgroundView(const QRectF &frame = {}, QWidget *parent = nullptr);
};
