/*
 * Cuts the gift list into pages and shows each page as one full-width cell holding its own grid,
 * with page dots that follow the sideways scrolling. A choice inside a page comes back through the
 * cell's delegate and goes to the base panel's selectGift. Recharging closes the panel and
 * presents a separate screen from the application's root.
 */
#include "interaction/gift/ZVPortraitGiftView.h"

#include "app/ZVNavigationController.h"
#include "app/util/UIStoryboard+Util.h"
#include "platform/ui/system/Application.h"
#include "platform/ui/views/PageControl.h"
#include "room/ZVDraggableManager.h"
#include "usercentre/ZVRechargeViewController.h"

#include <cmath>

namespace {

const QString kPageCell = QStringLiteral("ZVPanelCollectionViewCell");
constexpr qreal kGridHeight = 185;

} // namespace

ZVPortraitGiftView::ZVPortraitGiftView(QWidget *parent)
    : ZVGiftPanelView(kSheetHeight, kGridHeight, 186, parent), m_pageControl(new ui::PageControl) {
    collectionView()->registerClass<ZVPanelCollectionViewCell>(kPageCell);
    collectionView()->setDataSource(this);
    collectionView()->setDelegate(this);

    // The dots belong to the sheet, so they move with it when it slides.
    m_pageControl->setParent(containerView());
    m_pageControl->setCurrentPageIndicatorTintColor(QColor(166, 106, 18));
    m_pageControl->setPageIndicatorTintColor(QColor(87, 87, 87));
    m_pageControl->setHidesForSinglePage(true);
    m_pageControl->setNumberOfPages(0);
    ui::setUserInteractionEnabled(m_pageControl, false);
    ui::setFrame(m_pageControl, QRectF((bounds().width() - 80) / 2, 181, 80, 30));
}

// 17 gifts give pages of 8, 8 and 1, as mid() stops at the end of the list. An empty list gives no
// pages, hence no cells and no dots.
QList<ZVGiftDataManager::Gifts> ZVPortraitGiftView::pagesOf(const ZVGiftDataManager::Gifts &gifts) {
    QList<ZVGiftDataManager::Gifts> pages;
    for (qsizetype start = 0; start < gifts.size(); start += kGiftsPerPage)
        pages.append(gifts.mid(start, kGiftsPerPage));
    return pages;
}

// Rounds to the nearest page by looking at the middle of the viewport. With a width of 400, offset
// 190 gives floor(-0.025) + 1 = 0 and offset 210 gives floor(0.025) + 1 = 1. Overscroll to the
// left is held at 0; there is no upper limit here.
int ZVPortraitGiftView::pageIndex(qreal offsetX, qreal width) {
    if (width <= 0)
        return 0;
    return std::max(0, int(std::floor((offsetX - width / 2) / width)) + 1);
}

void ZVPortraitGiftView::layoutSubviews() {
    ZVGiftPanelView::layoutSubviews();
    ui::setFrame(m_pageControl, QRectF((bounds().width() - 80) / 2, 181, 80, 30));
    // The dots span y 181 to 211, across the end of the row at 185 and the footer's start at 186,
    // so they must be raised to stay visible over both.
    m_pageControl->raise();
}

void ZVPortraitGiftView::showGifts(const ZVGiftDataManager::Gifts &gifts) {
    // The pages are replaced before the reload because the data source methods read them. Dots and
    // offset both go back to the first page, so they agree even if the previous list was scrolled.
    m_dataSource = pagesOf(gifts);
    m_pageControl->setNumberOfPages(int(m_dataSource.size()));
    m_pageControl->setCurrentPage(0);
    collectionView()->setContentOffset(QPointF(0, 0));
    collectionView()->reloadData();
}

void ZVPortraitGiftView::reloadGifts() {
    ZVGiftPanelView::reloadGifts();
    // The page cells keep their grids: show the marks in them again.
    for (ui::CollectionViewCell *cell : collectionView()->visibleCells())
        if (auto *page = qobject_cast<ZVPanelCollectionViewCell *>(cell))
            page->collectionView()->reloadData();
}

void ZVPortraitGiftView::ZVPanelCollectionViewCellDidSelectGift(const std::shared_ptr<GiftModel> &gift) {
    selectGift(gift);
}

// The presenting function is static and uses nothing of the panel, so it may run after the
// dismissal.
void ZVPortraitGiftView::goToRecharge() {
    dismiss();
    presentRechargeScreen();
}

// Does nothing when there is no root screen or when the storyboard does not yield a recharge
// screen.
void ZVPortraitGiftView::presentRechargeScreen() {
    ui::ViewController *root = ui::Application::shared().rootViewController();
    if (!root)
        return;
    ZVRechargeViewController::registerScreens();
    auto *recharge = qobject_cast<ZVRechargeViewController *>(UIStoryboardUtil::instantiateViewControllerFrom(
        ZVRechargeViewController::kStoryboard, QStringLiteral("ZVRechargeViewController")));
    if (!recharge)
        return;
    // Presented, the screen has its close button; closing says so, and the room comes back.
    recharge->setIsPresentByParentViewController(true);
    auto *navigation = new ZVNavigationController(recharge);
    navigation->setModalPresentationStyle(ui::ModalPresentationStyle::Custom);
    // The room's views go under the root screen, so the recharge screen covers them.
    ZVDraggableManager::manager().transferToView(root->view());
    root->presentViewController(navigation, true);
}

int ZVPortraitGiftView::collectionViewNumberOfItemsInSection(ui::CollectionView *, int) {
    return int(m_dataSource.size());
}

ui::CollectionViewCell *ZVPortraitGiftView::collectionViewCellForItemAtIndexPath(ui::CollectionView *cv,
                                                                                 const ui::IndexPath &path) {
    auto *cell =
        static_cast<ZVPanelCollectionViewCell *>(cv->dequeueReusableCellWithReuseIdentifier(kPageCell, path));
    // Cells are recycled, so the delegate, grid frame and gifts are set on every dequeue. The cast
    // relies on the constructor having registered this class under kPageCell.
    cell->setDelegate(this);
    ui::setFrame(cell->collectionView(), ui::bounds(cell));
    cell->setDataSource(m_dataSource.value(path.item()));
    return cell;
}

// A page is exactly as large as the row's viewport; pageIndex depends on this, since it divides
// the offset by the viewport's width.
std::optional<QSizeF> ZVPortraitGiftView::collectionViewLayoutSizeForItemAtIndexPath(
    ui::CollectionView *cv, ui::CollectionViewLayout *, const ui::IndexPath &) {
    return ui::bounds(cv).size();
}

void ZVPortraitGiftView::scrollViewDidEndDecelerating(ui::ScrollView *scrollView) {
    m_pageControl->setCurrentPage(pageIndex(scrollView->contentOffset().x(), ui::bounds(scrollView).width()));
}

// A drag that stops dead gets no deceleration callback, so the dots are updated here; otherwise
// the update waits until the row has come to rest.
void ZVPortraitGiftView::scrollViewDidEndDragging(ui::ScrollView *scrollView, bool willDecelerate) {
    if (!willDecelerate)
        scrollViewDidEndDecelerating(scrollView);
}

void ZVPortraitGiftView::scrollViewDidEndScrollingAnimation(ui::ScrollView *scrollView) {
    scrollViewDidEndDecelerating(scrollView);
}
