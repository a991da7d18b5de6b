#pragma once

#include "discovery/GameItem.h"
#include "platform/ui/lists/CollectionView.h"

#include <QSizeF>

#include <memory>

namespace ui {
class ImageView;
class Label;
} // namespace ui

// A game in a grid of three: its round picture, its name and, when it has live rooms, their count.
class ActHotGameCollectionCell : public ui::CollectionViewCell {
    Q_OBJECT
public:
    static constexpr const char *kReuseIdentifier = "ActHotGameCollectionCell";

    explicit ActHotGameCollectionCell(QWidget *parent = nullptr);

    // Three cells to a row with 10-point gaps and margins on a screen `screenWidth` points wide.
    static QSizeF cellSize(double screenWidth);

    const std::shared_ptr<GameItem> &model() const { return m_model; }
    void setModel(const std::shared_ptr<GameItem> &model);

    ui::ImageView *avatarImgView() const { return m_avatarImgView; }
    ui::Label *titleLabel() const { return m_titleLabel; }
    ui::Label *countLabel() const { return m_countLabel; }
    ui::View *bottomContainer() const { return m_bottomContainer; }

    void prepareForReuse() override;

protected:
    void layoutSubviews() override;

private:
    std::shared_ptr<GameItem> m_model;
    ui::ImageView *m_avatarImgView;
    ui::Label *m_titleLabel;
    ui::Label *m_countLabel;
    ui::View *m_bottomContainer;
};
