/*
 * Draws the home banner as a carousel with a white curved mask over its lower edge, and builds a
 * second header that puts a carousel above a sideways strip of cells. Setting a section on the
 * banner cell gives the carousel one address per entry, and a tap comes back through the delegate
 * as an index into those same entries, which the router then opens. Sizes follow the main screen's
 * width, with both carousels 9/16 as high as they are wide.
 */
#include "discovery/AdBannerCollectionCell.h"

#include "app/AppResources.h"
#include "app/net/ZVHTTPAPIManager.h"
#include "app/router/ZVRouter.h"
#include "discovery/IdsCategoryItem.h"
#include "discovery/ScreenWidth.h"
#include "platform/ui/lists/FlowLayout.h"
#include "platform/ui/views/Fonts.h"
#include "platform/ui/views/Images.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

AdBannerArcMaskView::AdBannerArcMaskView(const QRectF &frame, QWidget *parent) : ui::View(frame, parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

// The circle's centre sits one radius above the bottom edge. For a view of 400 by 225 the radius
// is 800 and the centre (200, -575), so the arc touches y = 225 in the middle and meets the sides
// at about y = 200, a rise of some 25 points.
QPainterPath AdBannerArcMaskView::arcPath(const QSizeF &size) {
    const qreal w = size.width(), h = size.height();
    const qreal radius = w + 400;
    const QPointF centre(w / 2, -(w - h + 400));
    const QRectF circle(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
    QPainterPath path;
    // From angle 0 clockwise on screen to pi: through the circle's lowest point, (w/2, h).
    path.arcMoveTo(circle, 0);
    // Qt counts angles counterclockwise, so the negative sweep is what takes the arc through the
    // bottom of the circle instead of the top.
    path.arcTo(circle, 0, -180);
    // The closing lines run one point below the view, so the fill reaches past the bottom edge
    // even at the middle, where the arc touches it.
    path.lineTo(0, h + 1);
    path.lineTo(w + 200, h + 1);
    path.closeSubpath();
    return path;
}

void AdBannerArcMaskView::paintEvent(QPaintEvent *e) {
    ui::View::paintEvent(e);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(arcPath(bounds().size()), Qt::white);
}

AdBannerCollectionCell::AdBannerCollectionCell() {
    initAppResources();
    const qreal w = mainScreenWidth();
    // The carousel must be created before the mask: both are children of the content view, and the
    // later sibling is drawn on top.
    cycleView();
    m_arcMaskView = new AdBannerArcMaskView(QRectF(0, 0, w, w * 0.0625 * 9), contentView());
    m_arcMaskView->setBackgroundColor(Qt::transparent);
}

CYCycleScrollView *AdBannerCollectionCell::cycleView() {
    if (!m_cycleView) {
        const qreal w = mainScreenWidth();
        m_cycleView = new CYCycleScrollView(QRectF(0, 0, w, w * 0.0625 * 9), contentView());
        m_cycleView->setAutoScrollTimeInterval(5.0);
        m_cycleView->setPlaceholderImage(ui::imageNamed(QStringLiteral("default_bg_l")));
        m_cycleView->setDelegate(this);
        m_cycleView->setPageControlStyle(0);
        m_cycleView->setPageControlAliment(1);
        m_cycleView->setTitleLabelTextFont(ui::systemFont(17));
        m_cycleView->setBackgroundColor(QColor(216, 216, 216));
    }
    return m_cycleView;
}

void AdBannerCollectionCell::setModel(const std::shared_ptr<IdsCategoryItem> &model) {
    m_model = model;
    QStringList addresses;
    // A null entry or one without a picture still adds a blank address, which keeps the carousel's
    // indexes in step with data(). Skipping it would make a tap on a later page open the wrong
    // entry.
    if (model)
        for (const auto &entry : model->data())
            addresses << (entry && !entry->img().isEmpty() ? entry->img() : QStringLiteral(" "));
    // With no entries the carousel is not touched and keeps the pictures it had.
    if (!addresses.isEmpty())
        cycleView()->setImageURLStringsGroup(addresses);
}

// The index is checked against the current model, which may hold fewer entries than the carousel
// has pages; a null entry is ignored too.
void AdBannerCollectionCell::cycleScrollViewDidSelectItemAtIndex(CYCycleScrollView *, int index) {
    if (m_model && index >= 0 && index < m_model->data().size() && m_model->data()[index])
        ZVRouter::routeWithItem(*m_model->data()[index]);
}

// The header's strip: 20 plain yellow entries.
class HomeColloctionHeaderView::Strip : public ui::CollectionViewDataSource {
public:
    int collectionViewNumberOfItemsInSection(ui::CollectionView *, int) override { return 20; }
    ui::CollectionViewCell *collectionViewCellForItemAtIndexPath(ui::CollectionView *cv,
                                                                 const ui::IndexPath &path) override {
        auto *cell = cv->dequeueReusableCellWithReuseIdentifier(QStringLiteral("UICollectionViewCell"), path);
        cell->contentView()->setBackgroundColor(Qt::yellow);
        return cell;
    }
};

// The strip's data source is made in the initialiser list because collectionView() hands its raw
// pointer to the view.
HomeColloctionHeaderView::HomeColloctionHeaderView(const QRectF &frame, QWidget *parent)
    : ui::View(frame, parent), m_strip(std::make_unique<Strip>()) {
    initAppResources();
    headerView();
    collectionView();
}

HomeColloctionHeaderView::~HomeColloctionHeaderView() {
    // The collection view is a child widget, deleted by the base class only after m_strip is gone,
    // so it must let go of the data source first.
    m_collectionView->setDataSource(nullptr);
}

QStringList HomeColloctionHeaderView::headerPictureAddresses() {
    const QUrl base = ZVHTTPAPIManager::manager().baseURL();
    // The leading slash makes the path replace the base address's own path, so a base ending in
    // /api/ does not end up in front of /static.
    return {base.resolved(QUrl(QStringLiteral("/static/banner/header-1.jpg"))).toString(),
            base.resolved(QUrl(QStringLiteral("/static/banner/header-2.jpg"))).toString()};
}

CYCycleScrollView *HomeColloctionHeaderView::headerView() {
    if (!m_headerView) {
        const qreal w = mainScreenWidth();
        m_headerView = CYCycleScrollView::cycleScrollViewWithFrame(QRectF(0, 0, w, w * 0.0625 * 9),
                                                                   headerPictureAddresses(), this);
        m_headerView->setAutoScrollTimeInterval(5.0);
        m_headerView->setPlaceholderImage(ui::imageNamed(QStringLiteral("Img_default")));
        m_headerView->setDelegate(this);
        m_headerView->setPageControlStyle(0);
        m_headerView->setPageControlAliment(0);
        m_headerView->setTitleLabelTextFont(ui::systemFont(17));
    }
    return m_headerView;
}

ui::CollectionView *HomeColloctionHeaderView::collectionView() {
    if (!m_collectionView) {
        auto *layout = new ui::FlowLayout;
        layout->setScrollDirection(Qt::Horizontal);
        // At 84 points in a strip 85 high, one row of items fits.
        layout->setItemSize({52, 84});
        const qreal w = mainScreenWidth();
        m_collectionView = new ui::CollectionView(QRectF(0, w * 0.0625 * 9, w, 85), layout, this);
        m_collectionView->setBackgroundColor(QColor(237, 234, 229));
        m_collectionView->registerClass<ui::CollectionViewCell>(QStringLiteral("UICollectionViewCell"));
        m_collectionView->setDataSource(m_strip.get());
        m_collectionView->reloadData();
    }
    return m_collectionView;
}

// Both frames depend on the screen's width, not on this view's own size: at 400 points the
// carousel takes y 0 to 225 and the strip 225 to 310.
void HomeColloctionHeaderView::layoutSubviews() {
    const qreal w = mainScreenWidth();
    ui::setFrame(headerView(), QRectF(0, 0, w, w * 0.0625 * 9));
    ui::setFrame(collectionView(), QRectF(0, w * 0.0625 * 9, w, 85));
}
