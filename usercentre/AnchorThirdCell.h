#pragma once

#include "platform/ui/lists/CollectionView.h"

#include <memory>

class XXGameItem;
namespace ui {
class Button;
class ImageView;
class Label;
} // namespace ui

// A game the anchor plays: icon, name, one-line description and, when the game has a download
// address, a download button that hands the address to the desktop (web addresses only).
class AnchorThirdCell : public ui::CollectionViewCell {
    Q_OBJECT
public:
    static constexpr qreal kHeight = 70;
    explicit AnchorThirdCell(QWidget *parent = nullptr);

    ui::ImageView *gameIconImageView() const { return m_gameIconImageView; }
    ui::Label *gameNameLabel() const { return m_gameNameLabel; }
    ui::Label *gameDescLabel() const { return m_gameDescLabel; }
    ui::Button *downloadBtn() const { return m_downloadBtn; }
    // The description's distance from the cell's right edge.
    qreal descTrailing() const { return m_descTrailing; }
    std::shared_ptr<XXGameItem> item() const { return m_item; }
    void setItem(const std::shared_ptr<XXGameItem> &item);
    void downBtnClick();

    QSizeF sizeThatFits(const QSizeF &size) const override { return QSizeF(size.width(), kHeight); }
    void prepareForReuse() override;

protected:
    void layoutSubviews() override;

private:
    ui::ImageView *m_gameIconImageView;
    ui::Label *m_gameNameLabel;
    ui::Label *m_gameDescLabel;
    ui::Button *m_downloadBtn;
    qreal m_descTrailing = 15;
    std::shared_ptr<XXGameItem> m_item;
};
