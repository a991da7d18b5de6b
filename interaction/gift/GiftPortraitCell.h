/*
 * Declares a reusable collection cell that shows one gift and is fed through setGiftModel. It
 * shares ownership of the model, so the gift stays alive while shown even if the list that
 * supplied it is replaced. The protected hairline factory lets a subclass add lines of the same
 * colour.
 */
#pragma once

#include "platform/ui/lists/CollectionView.h"

#include <memory>

class GiftModel;

namespace ui {
class ImageView;
class Label;
} // namespace ui

// One gift of the portrait panel: its picture, name and caption inside hairlines, on the
// stretched "gift_full_bg" while the gift is chosen.
class GiftPortraitCell : public ui::CollectionViewCell {
    Q_OBJECT
public:
    explicit GiftPortraitCell(QWidget *parent = nullptr);

    ui::ImageView *gitfIcon() const { return m_gitfIcon; }
    ui::Label *giftNameLabel() const { return m_giftNameLabel; }
    ui::Label *giftCaptionLabel() const { return m_giftCaptionLabel; }
    ui::ImageView *cellBackImageView() const { return m_cellBackImageView; }
    ui::View *lineRight() const { return m_lineRight; }
    ui::View *lineBottom() const { return m_lineBottom; }

    // Null before the first gift is set and again after prepareForReuse.
    std::shared_ptr<GiftModel> giftModel() const { return m_giftModel; }
    void setGiftModel(const std::shared_ptr<GiftModel> &gift);
    void prepareForReuse() override;

protected:
    void layoutSubviews() override;
    static ui::View *hairline(QWidget *parent);

private:
    void showTexts();

    ui::ImageView *m_cellBackImageView;
    ui::ImageView *m_gitfIcon;
    ui::Label *m_giftNameLabel;
    ui::Label *m_giftCaptionLabel;
    ui::View *m_lineRight;
    ui::View *m_lineBottom;
    std::shared_ptr<GiftModel> m_giftModel;
};
