/*
 * Declares a collection cell that holds one feed record and the child views that show it. A record
 * comes in through setModel, and the accessors hand out the cell's own views by raw pointer, so a
 * caller can read or adjust them without owning them. Highlighting and layout hook into the base
 * cell through the two overrides.
 */
#pragma once

#include "platform/ui/lists/CollectionView.h"

#include <memory>

class IdsFeedItem;
namespace ui {
class ImageView;
class Label;
} // namespace ui

// The home screen's wide room cell: the whole picture over its stretched copy, the anchor's round
// picture, and the title with the game, anchor and audience lines along the foot.
class HotBigStyleCollectionCell : public ui::CollectionViewCell {
    Q_OBJECT
public:
    HotBigStyleCollectionCell();

    const std::shared_ptr<IdsFeedItem> &model() const { return m_model; }
    void setModel(const std::shared_ptr<IdsFeedItem> &model);

    ui::ImageView *bgImgView() const { return m_bgImgView; }
    ui::ImageView *icon() const { return m_icon; }
    ui::Label *title() const { return m_title; }
    ui::ImageView *logoImgView() const { return m_logoImgView; }
    ui::ImageView *indicateIcon1() const { return m_indicateIcon1; }
    ui::Label *title1() const { return m_title1; }
    ui::ImageView *indicateIcon2() const { return m_indicateIcon2; }
    ui::Label *title2() const { return m_title2; }
    ui::ImageView *indicateIcon3() const { return m_indicateIcon3; }
    ui::Label *title3() const { return m_title3; }
    ui::Label *tagLable() const { return m_tagLable; }
    ui::View *tagBgView() const { return m_tagBgView; }

    void setHighlighted(bool highlighted) override;

protected:
    void layoutSubviews() override;

private:
    // Shared with whoever supplied the record, so it stays alive while the cell holds it.
    std::shared_ptr<IdsFeedItem> m_model;
    // The view pointers have no initializers here, so the constructor has to set each one before
    // an accessor or a layout pass reads it.
    ui::ImageView *m_bgImgView;
    ui::View *m_dim;
    ui::ImageView *m_icon;
    ui::View *m_footShade;
    ui::Label *m_title;
    ui::ImageView *m_logoImgView;
    ui::ImageView *m_indicateIcon1;
    ui::Label *m_title1;
    ui::ImageView *m_indicateIcon2;
    ui::Label *m_title2;
    ui::ImageView *m_indicateIcon3;
    ui::Label *m_title3;
    ui::View *m_tagBgView;
    ui::Label *m_tagLable;
};
