#pragma once

#include "discovery/CYCycleScrollView.h"
#include "platform/ui/lists/CollectionView.h"

#include <QPainterPath>

#include <memory>

class IdsCategoryItem;

// Paints the banner's curved lower edge: white below an arc whose lowest point touches the bottom
// edge at its centre and that rises towards both sides. Taps pass through it.
class AdBannerArcMaskView : public ui::View {
    Q_OBJECT
public:
    explicit AdBannerArcMaskView(const QRectF &frame = {}, QWidget *parent = nullptr);
    // The white shape for a view `size` large.
    static QPainterPath arcPath(const QSizeF &size);

protected:
    void paintEvent(QPaintEvent *e) override;
};

// The home screen's banner: a carousel of the section's entry pictures, five seconds a page, under
// the curved edge; a tap opens the tapped entry.
class AdBannerCollectionCell : public ui::CollectionViewCell, public CYCycleScrollViewDelegate {
    Q_OBJECT
public:
    AdBannerCollectionCell();

    const std::shared_ptr<IdsCategoryItem> &model() const { return m_model; }
    void setModel(const std::shared_ptr<IdsCategoryItem> &model);
    CYCycleScrollView *cycleView();
    AdBannerArcMaskView *arcMaskView() const { return m_arcMaskView; }

    void cycleScrollViewDidSelectItemAtIndex(CYCycleScrollView *view, int index) override;

private:
    std::shared_ptr<IdsCategoryItem> m_model;
    CYCycleScrollView *m_cycleView = nullptr;
    AdBannerArcMaskView *m_arcMaskView = nullptr;
};

// A carousel of two pictures over a strip of 20 plain entries. No screen shows it.
class HomeColloctionHeaderView : public ui::View, public CYCycleScrollViewDelegate {
    Q_OBJECT
public:
    explicit HomeColloctionHeaderView(const QRectF &frame, QWidget *parent = nullptr);
    ~HomeColloctionHeaderView() override;
    // The stand-in service's two banner pictures on the API's host.
    static QStringList headerPictureAddresses();

    CYCycleScrollView *headerView();
    ui::CollectionView *collectionView();

    void cycleScrollViewDidSelectItemAtIndex(CYCycleScrollView *, int) override {}

protected:
    void layoutSubviews() override;

private:
    class Strip;
    CYCycleScrollView *m_headerView = nullptr;
    ui::CollectionView *m_collectionView = nullptr;
    std::unique_ptr<Strip> m_strip;
};
