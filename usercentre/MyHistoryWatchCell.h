#pragma once

#include "platform/ui/lists/CollectionView.h"

#include <memory>

class IdsFeedItem;
namespace ui {
class ImageView;
class Label;
} // namespace ui

// A one-row form of a watched room that no screen places: setting a record shows fixed sample
// content (a sample picture, anchor and caption), not the record's own fields.
// Kept as a part of the watching history's set though nothing includes it.
class MyHistoryWatchCell : public ui::CollectionViewCell {
    Q_OBJECT
public:
    MyHistoryWatchCell();

    std::shared_ptr<IdsFeedItem> model() const { return m_model; }
    void setModel(const std::shared_ptr<IdsFeedItem> &model);

    ui::ImageView *livingIcon() const { return m_livingIcon; }
    ui::Label *captionLabel() const { return m_captionLabel; }
    ui::Label *anchorLabel() const { return m_anchorLabel; }
    ui::Label *timeLabel() const { return m_timeLabel; }

protected:
    void layoutSubviews() override;

private:
    std::shared_ptr<IdsFeedItem> m_model;
    ui::ImageView *m_livingIcon;
    ui::Label *m_captionLabel;
    ui::Label *m_anchorLabel;
    ui::Label *m_timeLabel;
};
