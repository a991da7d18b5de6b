/*
 * Joins a list, its refresh controls and its status overlay to one screen's loading. Requests go
 * out through reloadData and loadMoreData, and both hand over the same completion, so each answer
 * ends in refreshViewWith. That method asks hasRecords and hasMoreData what to show, so the screen
 * has to set them before the first answer. The widgets are held by QPointer and tested before use,
 * since they may go before the helper does.
 */
#include "app/ui/ZVListScreen.h"

#include "app/TipManager.h"
#include "app/net/ZVHTTPAPIManager.h"
#include "app/ui/ZVLoadStatusView.h"
#include "app/ui/ZVRefreshFooter.h"
#include "app/ui/ZVRefreshHeader.h"
#include "platform/ui/lists/CollectionView.h"

ZVListScreen::ZVListScreen(QObject *screen, QWidget *host, ui::CollectionView *list, Options options,
                           std::function<void()> reload, std::function<void()> loadMore)
    : QObject(screen), m_options(options), m_host(host), m_list(list) {
    // Both the overlay and the header need reload, so it is copied for each, while loadMore has
    // one taker and is moved. The overlay runs its handler unguarded, hence the weak wrapper here;
    // the header and footer helpers add their own.
    KQLoadStatus::addLoadStatusViewWithLoadHandler(host, zv_weakAction(screen, reload));
    m_header = addRefreshHeader(list, screen, reload);
    if (options.paged) {
        m_footer = addLoadMoreFooter(list, screen, std::move(loadMore));
        m_footer->setHidden(true);
    }
}

ui::CollectionView *ZVListScreen::makeCollectionView(QWidget *host, ui::CollectionViewLayout *layout) {
    auto *list = new ui::CollectionView(ui::bounds(host), layout, host);
    list->setBackgroundColor(QColor(237, 234, 229));
    ui::setAutoresizingMask(list, ui::FlexibleSize);
    list->setContentInset({0, 64, 0, 49});
    // Minus the top inset, so that the first row starts just below the covered 64 points.
    list->setContentOffset(QPointF(0, -64));
    list->show();
    return list;
}

ZVLoadStatusView *ZVListScreen::statusView() const {
    return m_host ? KQLoadStatus::statusView(m_host) : nullptr;
}

void ZVListScreen::reloadData(ZVPageViewModel &viewModel) {
    if (m_footer)
        m_footer->resetNoMoreData();
    viewModel.reloadDataWith(completion());
}

void ZVListScreen::loadMoreData(ZVPageViewModel &viewModel) {
    viewModel.loadMoreDataWith(completion());
}

ZVPageViewModel::Completion ZVListScreen::completion() {
    QPointer<ZVListScreen> self(this);
    return [self](const std::optional<ZVError> &error) {
        if (self)
            self->refreshViewWith(error);
    };
}

void ZVListScreen::refreshViewWith(const std::optional<ZVError> &error) {
    // An unset callback counts as no records, which leads to the overlay even after a good answer.
    const bool records = hasRecords && hasRecords();
    if (m_header)
        m_header->endRefreshing();
    if (m_footer) {
        m_footer->setHidden(!records);
        // The error plays no part here: after a failed page the footer can be used again as long
        // as hasMoreData still says yes.
        if (hasMoreData && hasMoreData())
            m_footer->endRefreshing();
        else
            m_footer->endRefreshingWithNoMoreData();
    }
    ZVLoadStatusView *overlay = statusView();
    if (m_list && m_options.hideListWhenEmpty)
        m_list->setHidden(!records);
    if (records) {
        if (overlay)
            overlay->setStatusSuccess();
        if (m_list)
            m_list->reloadData();
        if (error && m_options.toastErrorWithRecords)
            TipManager::showError(ZVHTTPAPIManager::messageForUser(*error));
        return;
    }
    // With no records and an error, Always reloads the list and WithoutError leaves its cells as
    // they are; without an error both reload.
    const bool reload = m_options.reloadWhenEmpty == EmptyReload::Always ||
                        (m_options.reloadWhenEmpty == EmptyReload::WithoutError && !error);
    if (reload && m_list)
        m_list->reloadData();
    if (overlay) {
        if (error)
            overlay->setStatusFail();
        else
            overlay->setStatusEmpty();
    }
}
