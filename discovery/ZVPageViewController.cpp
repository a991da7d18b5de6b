/*
 * Keeps a row of child screens in a paging scroll view in step with a title strip. A tap reaches
 * updateCurrentPageTo through the strip's block and a swipe reaches scrollViewDidEndDecelerating;
 * both save the old index in m_lastPage, set the new one, call loadPageAtIndex and then
 * handOverAppearance. That order matters, because the last two steps compare m_currentPage with
 * m_lastPage and the hand-over skips pages not yet placed. The container's own views are made on
 * first use, and a page's view is placed when the page is first loaded, or for the whole row by
 * reloadData.
 */
#include "discovery/ZVPageViewController.h"

#include "app/ZVBaseViewController.h"
#include "discovery/ZVFreshLivingViewController.h"
#include "discovery/ZVHotLivingViewController.h"
#include "discovery/ZVPageNavbar.h"
#include "platform/ui/system/Orientation.h"

#include <cmath>

ZVPageViewController::ZVPageViewController(QObject *parent) : ui::ViewController(parent) {}

ZVPageViewController *ZVPageViewController::createZVPageViewController() {
    auto *container = new ZVPageViewController;
    container->setTitle(QStringLiteral("直播"));
    container->setViewControllers({new ZVHotLivingViewController, new ZVFreshLivingViewController});
    return container;
}

// Only a page without a parent is adopted; one that already has a parent stays with that owner and
// must outlive its use here, since the list holds plain pointers. Nothing is placed yet:
// loadPageAtIndex or reloadData does that.
void ZVPageViewController::setViewControllers(const std::vector<ui::ViewController *> &pages) {
    m_viewControllers = pages;
    for (ui::ViewController *page : pages)
        if (!page->parent())
            page->setParent(this);
}

ui::View *ZVPageViewController::centerContainerView() {
    if (!m_centerContainerView) {
        m_centerContainerView = new ui::View(ui::bounds(view()), view());
        m_centerContainerView->setBackgroundColor(Qt::white);
        ui::setAutoresizingMask(m_centerContainerView, ui::FlexibleSize);
    }
    return m_centerContainerView;
}

ui::ScrollView *ZVPageViewController::paggingScrollView() {
    if (!m_paggingScrollView) {
        m_paggingScrollView = new ui::ScrollView(ui::bounds(view()), centerContainerView());
        ui::setAutoresizingMask(m_paggingScrollView, ui::FlexibleSize);
        m_paggingScrollView->setBounces(false);
        m_paggingScrollView->setPagingEnabled(true);
        m_paggingScrollView->setDelegate(this);
    }
    return m_paggingScrollView;
}

ZVPageNavbar *ZVPageViewController::pageingNavbar() {
    if (!m_pageingNavbar) {
        m_pageingNavbar = new ZVPageNavbar(QRectF(0, 0, ui::bounds(view()).width(), 44));
        m_pageingNavbar->setBackgroundColor(Qt::transparent);
        // The strip is made without a parent and handed to the navigation item, so the block holds
        // a guarded pointer and does nothing if the container is gone first.
        QPointer<ZVPageViewController> self(this);
        m_pageingNavbar->selectedIndexBlock = [self](qint64 index) {
            if (self)
                self->updateCurrentPageTo(index);
        };
    }
    return m_pageingNavbar;
}

void ZVPageViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    navigationItem()->setTitleView(pageingNavbar());
    centerContainerView()->show();
    paggingScrollView()->show();
    // Equal indexes mean that the first load tells no page that it is going away.
    m_currentPage = 0;
    m_lastPage = 0;
}

void ZVPageViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    loadPageAtIndex(m_currentPage);
}

ui::ViewController *ZVPageViewController::getPageViewControllerAtIndex(qint64 index) const {
    if (index < 0 || index >= qint64(m_viewControllers.size()))
        return nullptr;
    return m_viewControllers[size_t(index)];
}

// The index is not checked here, so callers pass one inside the list. With a width of 375, page 1
// sits at x = 375 and two pages make the content 750 wide.
void ZVPageViewController::placePage(qint64 index, qreal width) {
    ui::ViewController *page = m_viewControllers[size_t(index)];
    QWidget *pageView = page->view();
    const QRectF b = ui::bounds(paggingScrollView());
    ui::setFrame(pageView, QRectF(index * width, 0, width, b.height()));
    ui::addSubview(paggingScrollView()->contentView(), pageView);
    // reloadData places pages again, and a page that is already a child must not be added twice.
    if (page->parentViewController() != this)
        addChildViewController(page);
    paggingScrollView()->setContentSize(QSizeF(width * qreal(m_viewControllers.size()), b.height()));
}

void ZVPageViewController::updateTitles() {
    QStringList titles;
    for (ui::ViewController *page : m_viewControllers)
        titles << page->title();
    pageingNavbar()->setTitles(titles);
    pageingNavbar()->reloadData();
}

// The index picks the page to place, while the protocol calls go by m_currentPage and m_lastPage,
// so both must be set before this runs. When they are equal, as on a tap on the page in sight,
// willShowSubController is the only protocol call made.
void ZVPageViewController::loadPageAtIndex(qint64 index) {
    ui::ViewController *page = getPageViewControllerAtIndex(index);
    if (!page)
        return;
    const qreal width = ui::bounds(view()).width();
    if (!page->parentViewController())
        placePage(index, width);
    updateTitles();
    setupScrollToTop();
    callBackChangedPage();
    if (m_currentPage != m_lastPage)
        if (auto *old =
                dynamic_cast<ZVPageViewControllerProtocol *>(getPageViewControllerAtIndex(m_lastPage)))
            old->willDisapearSubController();
    if (auto *now = dynamic_cast<ZVPageViewControllerProtocol *>(getPageViewControllerAtIndex(m_currentPage)))
        now->willShowSubController();
}

void ZVPageViewController::reloadData() {
    if (m_viewControllers.empty())
        return;
    for (QWidget *child :
         paggingScrollView()->contentView()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        ui::removeFromSuperview(child);
    const qreal width = ui::bounds(view()).width();
    for (qint64 i = 0; i < qint64(m_viewControllers.size()); ++i)
        placePage(i, width);
    updateTitles();
    setupScrollToTop();
    callBackChangedPage();
}

// Records the page and tells the strip and the callback, but neither scrolls the pager nor loads
// the page. A change made through a tap or a swipe calls the callback here and again in
// loadPageAtIndex, so it must bear repeats.
void ZVPageViewController::setCurrentPage(qint64 page) {
    if (page == m_currentPage)
        return;
    m_currentPage = page;
    pageingNavbar()->setCurrentPage(page);
    setupScrollToTop();
    callBackChangedPage();
}

void ZVPageViewController::callBackChangedPage() {
    if (!didChangedPageCompleted)
        return;
    ui::ViewController *page = getPageViewControllerAtIndex(m_currentPage);
    didChangedPageCompleted(m_currentPage, page ? page->title() : QString());
}

void ZVPageViewController::updateCurrentPageTo(qint64 index) {
    // Saved before setCurrentPage overwrites it.
    m_lastPage = m_currentPage;
    setCurrentPage(index);
    const QPointF offset = paggingScrollView()->contentOffset();
    paggingScrollView()->setContentOffset(QPointF(ui::bounds(view()).width() * qreal(index), offset.y()),
                                          false);
    loadPageAtIndex(index);
    handOverAppearance();
}

// Half a page rounds up to the next one: at width 375, x = 187 gives floor(-0.5 / 375) + 1 = 0 and
// x = 188 gives floor(0.5 / 375) + 1 = 1. A NaN or infinite offset is refused, as it has no
// integer value.
std::optional<qint64> ZVPageViewController::pageForOffset(qreal x, qreal width) {
    if (!(width > 0) || !std::isfinite(x))
        return std::nullopt;
    return qint64(std::floor((x - width / 2) / width)) + 1;
}

void ZVPageViewController::scrollViewDidScroll(ui::ScrollView *sv) {
    pageingNavbar()->setContentOffset(sv->contentOffset());
}

void ZVPageViewController::scrollViewDidEndDecelerating(ui::ScrollView *sv) {
    const auto page = pageForOffset(sv->contentOffset().x(), ui::frame(sv).width());
    // An empty list would make the clamp's upper bound -1, below its lower bound 0, which
    // std::clamp does not allow.
    if (!page || m_viewControllers.empty())
        return;
    m_lastPage = m_currentPage;
    setCurrentPage(std::clamp<qint64>(*page, 0, qint64(m_viewControllers.size()) - 1));
    loadPageAtIndex(m_currentPage);
    handOverAppearance();
}

void ZVPageViewController::handOverAppearance() {
    // Only the page in sight comes and goes with the container (childrenForAppearanceForwarding), so
    // a change of page while the container is shown moves the appearance from one page to the other:
    // the page that left hears that it disappeared, and later leaves of the container reach the new one.
    if (m_currentPage == m_lastPage || appearance() != Appearance::Appeared)
        return;
    auto placed = [this](qint64 index) {
        ui::ViewController *page = getPageViewControllerAtIndex(index);
        return page && page->parentViewController() == this ? page : nullptr;
    };
    // The old page finishes leaving before the new one starts to appear.
    if (ui::ViewController *old = placed(m_lastPage)) {
        old->beginAppearanceTransition(false, false);
        old->endAppearanceTransition();
    }
    if (ui::ViewController *now = placed(m_currentPage)) {
        now->beginAppearanceTransition(true, false);
        now->endAppearanceTransition();
    }
}

std::vector<ui::ViewController *> ZVPageViewController::childrenForAppearanceForwarding() const {
    // Only the page in sight comes and goes with the container.
    ui::ViewController *page = getPageViewControllerAtIndex(m_currentPage);
    // A page is left out until placePage has made it a child.
    if (page && page->parentViewController() == this)
        return {page};
    return {};
}

bool ZVPageViewController::shouldAutorotate() {
    ui::ViewController *page = getPageViewControllerAtIndex(m_currentPage);
    return page ? page->shouldAutorotate() : true;
}

unsigned ZVPageViewController::supportedInterfaceOrientations() {
    ui::ViewController *page = getPageViewControllerAtIndex(m_currentPage);
    return page ? page->supportedInterfaceOrientations() : unsigned(ui::MaskPortrait);
}

ui::InterfaceOrientation ZVPageViewController::preferredInterfaceOrientationForPresentation() {
    ui::ViewController *page = getPageViewControllerAtIndex(m_currentPage);
    return page ? page->preferredInterfaceOrientationForPresentation() : ui::InterfaceOrientation::Portrait;
}
