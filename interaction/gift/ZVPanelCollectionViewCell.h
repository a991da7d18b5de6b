#pragma once

#include "interaction/gift/ZVGiftGrid.h"
#include "platform/ui/lists/CollectionView.h"

#include <QList>

#include <memory>

class GiftModel;

class ZVPanelCollectionViewCellDelegate {
public:
    virtual ~ZVPanelCollectionViewCellDelegate() = default;
    virtual void ZVPanelCollectionViewCellDidSelectGift(const std::shared_ptr<GiftModel> &gift) = 0;
};

// One page of the portrait gift panel: its own grid of up to eight gifts, four across and two down.
class ZVPanelCollectionViewCell : public ui::CollectionViewCell {
    Q_OBJECT
public:
    explicit ZVPanelCollectionViewCell(QWidget *parent = nullptr);

    ui::CollectionView *collectionView(); // made on first use
    void setDelegate(ZVPanelCollectionViewCellDelegate *delegate) { m_delegate = delegate; }
    const QList<std::shared_ptr<GiftModel>> &dataSource() const { return m_gifts.gifts(); }
    // Takes the page's gifts and shows them.
    void setDataSource(const QList<std::shared_ptr<GiftModel>> &gifts);
    void prepareForReuse() override;

protected:
    void layoutSubviews() override;

private:
    ui::CollectionView *m_collectionView = nullptr;
    ZVPanelCollectionViewCellDelegate *m_delegate = nullptr;
    ZVGiftGridSource m_gifts;
};
