#pragma once

#include "platform/ui/lists/CollectionView.h"

class ZVJumpItemProtocol;
namespace ui {
class Button;
class Label;
} // namespace ui

// A section's header: its title and, when the section leads somewhere, a "more" button. The header
// keeps no record; the screen puts the section on the button (as its user info) and hears its taps.
class HomeHotSectionHeadView : public ui::CollectionReusableView {
    Q_OBJECT
public:
    HomeHotSectionHeadView();

    void setItem(const ZVJumpItemProtocol &item);
    ui::Label *titleLabel() const { return m_titleLabel; }
    ui::Button *moreBtn() const { return m_moreBtn; }

protected:
    void layoutSubviews() override;

private:
    ui::View *m_mark;
    ui::Label *m_titleLabel;
    ui::Button *m_moreBtn;
};
