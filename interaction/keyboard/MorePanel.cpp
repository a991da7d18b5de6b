/*
 * Lays entries out in pages of two rows by four and keeps the page dots in step with the scroll
 * offset. loadMoreItems rebuilds all the entry views and tags each with its index, which a press
 * carries back to the delegate.
 */
#include "interaction/keyboard/MorePanel.h"

#include "interaction/keyboard/KeyboardResources.h"
#include "interaction/keyboard/MoreItemView.h"

#include "platform/ui/system/Window.h"
#include "platform/ui/views/PageControl.h"

#include <QPointer>

MorePanel *MorePanel::morePannel(QWidget *parent) {
    const QRectF screen = ui::Screen::mainScreen().bounds();
    return new MorePanel(QRectF(0, screen.height() - 216, screen.width(), 216), parent);
}

MorePanel::MorePanel(const QRectF &frame, QWidget *parent) : ui::View(frame, parent) {
    initKeyboardResources();
    setBackgroundColor(QColor(245, 245, 245));
    m_scrollView = new ui::ScrollView(QRectF(0, 0, frame.width(), 201), this);
    m_scrollView->setPagingEnabled(true);
    m_scrollView->setDelegate(this);
    m_pageControl = new ui::PageControl(this);
    ui::setFrame(m_pageControl, QRectF(0, 201, frame.width(), 25));
    m_pageControl->setHidesForSinglePage(true);
    m_pageControl->setCurrentPage(0);
    m_pageControl->setPageIndicatorTintColor(Qt::darkGray);
    m_pageControl->setCurrentPageIndicatorTintColor(Qt::red);
}

int MorePanel::pagesFor(int count) {
    // Rounds up: 8 entries give 15 / 8 = 1 page, and 9 give 16 / 8 = 2.
    return count <= 0 ? 1 : (count + kItemsPerPage - 1) / kItemsPerPage;
}

QRectF MorePanel::itemFrame(int index, const QSizeF &area) {
    // The space left over is shared equally between and around the entries. In a 320 by 201 area
    // gapX is (320 - 240) / 5 = 16, so index 9 (page 1, row 0, column 1) stands at x = 16 + 320 +
    // 76 = 412.
    const qreal gapX = (area.width() - 4 * kItemWidth) / 5;
    const qreal gapY = (area.height() - 2 * kItemHeight) / 3;
    const int page = index / kItemsPerPage;
    const int row = (index % kItemsPerPage) / 4;
    const int column = index % 4;
    return QRectF(gapX + page * area.width() + (gapX + kItemWidth) * column,
                  gapY + (gapY + kItemHeight) * row, kItemWidth, kItemHeight);
}

void MorePanel::loadMoreItems(const MoreItems &items) {
    // Deletes the old views at once, so pointers taken from itemViews() earlier are no longer
    // valid.
    qDeleteAll(m_itemViews);
    m_itemViews.clear();
    const int pages = pagesFor(int(items.size()));
    m_pageControl->setNumberOfPages(pages);
    const QSizeF area = ui::frame(m_scrollView).size();
    m_scrollView->setContentSize(QSizeF(pages * bounds().width(), area.height()));
    for (int i = 0; i < items.size(); ++i) {
        auto *view = new MoreItemView(itemFrame(i, area), m_scrollView->contentView());
        // A null entry still gets a blank view, which keeps the later indexes equal to their
        // places in the list.
        if (items[i])
            view->updateViewWithItem(*items[i]);
        view->setTag(i);
        // The delegate is read when the press comes, so it may be set after loading.
        view->itemViewAction = [self = QPointer<MorePanel>(this)](MoreItemView *item) {
            if (self && self->m_delegate)
                self->m_delegate->morePannelDidSelectItemIndex(self, item->tag());
        };
        view->show();
        m_itemViews << view;
    }
}

void MorePanel::scrollViewDidScroll(ui::ScrollView *scrollView) {
    m_pageControl->setCurrentPage(
        ui::pageForOffset(scrollView->contentOffset().x(), scrollView->bounds().width()));
}
