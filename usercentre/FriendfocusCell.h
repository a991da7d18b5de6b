#pragma once

#include "platform/ui/lists/CollectionView.h"

#include <memory>

class AnchorItem;
namespace ui {
class Button;
class ImageView;
class Label;
class View;
} // namespace ui

// A followed anchor's row: the round avatar, the nick name with a live badge while the anchor is
// live, the game and the follower count, and a bell that switches the anchor's live notices. The
// bell's picture changes only once the service accepted the switch.
class FriendfocusCell : public ui::CollectionViewCell {
    Q_OBJECT
public:
    static inline const QString kIdentifier = QStringLiteral("FriendfocusCell");
    static constexpr qreal kHeight = 85;

    FriendfocusCell();

    std::shared_ptr<AnchorItem> item() const { return m_item; }
    // Shows the anchor; none empties the row (a row the list no longer holds).
    void setItem(const std::shared_ptr<AnchorItem> &item);
    // The bell: sends the opposite of the anchor's live-notice switch.
    void alarmBtnClick();

    ui::ImageView *icon() const { return m_icon; }
    ui::Label *nickNameLabel() const { return m_nickNameLabel; }
    ui::Label *gameNameLabel() const { return m_gameNameLabel; }
    ui::Label *followLabel() const { return m_followLabel; }
    ui::Label *livingLabel() const { return m_livingLabel; }
    ui::Button *alarmBtn() const { return m_alarmBtn; }

    QSizeF sizeThatFits(const QSizeF &size) const override { return QSizeF(size.width(), kHeight); }
    void prepareForReuse() override;
    void setHighlighted(bool highlighted) override;
    void setSelected(bool selected) override;

protected:
    void layoutSubviews() override;

private:
    void keepBadgeColour();

    std::shared_ptr<AnchorItem> m_item;
    ui::ImageView *m_icon;
    ui::Label *m_nickNameLabel;
    ui::Label *m_gameNameLabel;
    ui::Label *m_followLabel;
    ui::Label *m_livingLabel;
    ui::Button *m_alarmBtn;
    ui::View *m_separator;
};
