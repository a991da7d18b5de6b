#pragma once

#include "discovery/GameItem.h"
#include "platform/ui/lists/CollectionView.h"

#include <QSizeF>

#include <memory>

namespace ui {
class Button;
class ImageView;
class Label;
} // namespace ui

// The game detail's header: the game's picture, name and description, and a download button while
// the record has a download address.
class GameDetailHeaderView : public ui::CollectionReusableView {
    Q_OBJECT
public:
    static constexpr const char *kReuseIdentifier = "GameDetailHeaderView";

    explicit GameDetailHeaderView(QWidget *parent = nullptr);

    // The screen's width by 126 points.
    static QSizeF headerSize(double screenWidth);

    const std::shared_ptr<GameItem> &item() const { return m_item; }
    void setItem(const std::shared_ptr<GameItem> &item);

    ui::ImageView *imgView() const { return m_imgView; }
    ui::Label *nameLabel() const { return m_nameLabel; }
    ui::Label *detailLabel() const { return m_detailLabel; }
    ui::Button *downBtn() const { return m_downBtn; }

protected:
    void layoutSubviews() override;

private:
    std::shared_ptr<GameItem> m_item;
    ui::ImageView *m_imgView;
    ui::Label *m_nameLabel;
    ui::Label *m_detailLabel;
    ui::Button *m_downBtn;
};
