#pragma once

#include "app/ZVKVOImageView.h"

// A red dot that shows while the bound counter is above 0.
class ZVRedBadgeView : public ZVKVOImageView {
    Q_OBJECT
public:
    explicit ZVRedBadgeView(const QRectF &frame, QWidget *parent = nullptr);
    void render() override;
};
