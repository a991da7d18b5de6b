#pragma once

#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/View.h"

namespace ui {
class Button;
}

// One phrase of the strip: the phrase, plain text in the system font of size 14, over a
// stretched rounded background.
class HotBarrageCell : public ui::View {
    Q_OBJECT
public:
    static constexpr qreal kFontSize = 14;
    static constexpr qreal kPadding = 14; // added to the phrase's width

    explicit HotBarrageCell(QWidget *parent = nullptr);

    ui::Label *captionLabel() const { return m_captionLabel; }
    ui::ImageView *bottomImageView() const { return m_bottomImageView; }
    int item() const { return m_item; }
    void setItem(int item) { m_item = item; }

signals:
    void tapped(int item);

protected:
    void layoutSubviews() override;

private:
    ui::ImageView *m_bottomImageView;
    ui::Label *m_captionLabel;
    ui::Button *m_tapArea;
    int m_item = -1;
};
