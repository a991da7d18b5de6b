#pragma once

#include "interaction/gift/GiftPortraitCell.h"

// One gift of the landscape panel's row: the portrait cell with a hairline on top as well.
class GiftLandScapeCell : public GiftPortraitCell {
    Q_OBJECT
public:
    explicit GiftLandScapeCell(QWidget *parent = nullptr);
    ui::View *lineTop() const { return m_lineTop; }

protected:
    void layoutSubviews() override;

private:
    ui::View *m_lineTop;
};
