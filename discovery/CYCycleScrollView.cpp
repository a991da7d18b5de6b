/*
 * Shows pictures as sideways pages that a timer turns. Whichever way the pictures are supplied,
 * they go through setImagesGroup, which stores them, sets the count in m_state, rebuilds the dots,
 * reloads the collection and leaves layoutSubviews to scroll to the opening item. The collection
 * asks back for cells by virtual item, and m_state turns that item into a picture index. Pages
 * given as addresses start blank and are filled as their downloads arrive. The timer is a chain of
 * one-shot calls under one name, and stopping it cancels the pending call by that name.
 */
#include "discovery/CYCycleScrollView.h"

#include "discovery/CYCollectionViewCell.h"
#include "platform/foundation/DelayedCalls.h"
#include "platform/image/ImageLoader.h"
#include "platform/ui/lists/FlowLayout.h"
#include "platform/ui/views/Fonts.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/PageControl.h"
#include "platform/ui/views/Stacking.h"

#include <QEvent>
#include <QUrl>

namespace {
const QString kCellIdentifier = QStringLiteral("cycleCell");
const QString kTimerName = QStringLiteral("autoScroll");
} // namespace

CYCycleScrollView::CYCycleScrollView(const QRectF &frame, QWidget *parent) : ui::View(frame, parent) {
    m_titleLabelTextFont = ui::systemFont(14);
    setBackgroundColor(QColor(211, 211, 211));
    setupMainView();
}

CYCycleScrollView::~CYCycleScrollView() {
    // The collection view is a child widget, so it is destroyed by the base class after this
    // class's own part is gone. Clearing both pointers first keeps it from calling back into an
    // object that is already half destroyed.
    if (m_mainView) {
        m_mainView->setDelegate(nullptr);
        m_mainView->setDataSource(nullptr);
    }
}

CYCycleScrollView *CYCycleScrollView::cycleScrollViewWithFrame(const QRectF &frame,
                                                               const QStringList &addresses,
                                                               QWidget *parent) {
    auto *view = new CYCycleScrollView(frame, parent);
    view->setImageURLStringsGroup(addresses);
    return view;
}

CYCycleScrollView *CYCycleScrollView::cycleScrollViewWithFrameImages(const QRectF &frame,
                                                                     const QList<QPixmap> &pictures,
                                                                     QWidget *parent) {
    auto *view = new CYCycleScrollView(frame, parent);
    view->setImagesGroup(pictures);
    return view;
}

void CYCycleScrollView::setupMainView() {
    auto *layout = new ui::FlowLayout;
    layout->setScrollDirection(Qt::Horizontal);
    layout->setMinimumLineSpacing(0);
    layout->setMinimumInteritemSpacing(0);
    layout->setItemSize(bounds().size().isEmpty() ? QSizeF(1, 1) : bounds().size());
    m_flowLayout = layout;
    m_mainView = new ui::CollectionView(bounds(), layout, this);
    // Lets the placeholder image, which is stacked under this view, show through.
    m_mainView->setBackgroundColor(Qt::transparent);
    m_mainView->setPagingEnabled(true);
    m_mainView->setPreloadMargin(0);
    m_mainView->registerClass<CYCollectionViewCell>(kCellIdentifier);
    m_mainView->setDataSource(this);
    m_mainView->setDelegate(this);
}

void CYCycleScrollView::setImageURLStringsGroup(const QStringList &addresses) {
    m_imageURLStringsGroup = addresses;
    // One null picture per address gives the carousel its full page count before anything has
    // arrived.
    QList<QPixmap> empty;
    for (qsizetype i = 0; i < addresses.size(); ++i)
        empty << QPixmap();
    setImagesGroup(empty);
    // Loading starts only after setImagesGroup, because a picture that arrives is dropped unless
    // m_imagesGroup already has a slot at its index.
    for (int i = 0; i < addresses.size(); ++i)
        loadImageAtIndex(i);
}

void CYCycleScrollView::setLocalizationImagesGroup(const QList<QPixmap> &pictures) {
    m_localizationImagesGroup = pictures;
    setImagesGroup(pictures);
}

void CYCycleScrollView::setImagesGroup(const QList<QPixmap> &pictures) {
    m_imagesGroup = pictures;
    m_state.pictureCount = int(pictures.size());
    if (pictures.size() == 1) {
        m_mainView->setScrollEnabled(false);
    } else {
        m_mainView->setScrollEnabled(true);
        // Passing the flag its own value restarts the timer, so the first new page stays for a
        // whole interval.
        setAutoScroll(m_autoScroll);
    }
    setupPageControl();
    m_mainView->reloadData();
    // A carousel already laid out opens its new pages in the middle too.
    m_mainView->setContentOffset(QPointF(0, 0));
    // layoutSubviews reads an offset of 0 as a carousel not opened yet and moves it to the opening
    // item, which is why the offset was reset first.
    setNeedsLayout();
}

void CYCycleScrollView::setTitlesGroup(const QStringList &titles) {
    m_titlesGroup = titles;
    // Only cells in sight need the new titles now; the others get theirs from configure when the
    // collection asks for them.
    showPicturesInSight();
}

void CYCycleScrollView::setAutoScrollTimeInterval(double seconds) {
    m_autoScrollTimeInterval = seconds;
    // The pending tick was queued with the old delay, so the timer is restarted to use the new one
    // at once.
    setAutoScroll(m_autoScroll);
}

void CYCycleScrollView::setInfiniteLoop(bool on) {
    m_state.infiniteLoop = on;
    // The number of virtual items depends on the loop setting, so the collection is rebuilt with
    // the same pictures.
    if (!m_imagesGroup.isEmpty())
        setImagesGroup(m_imagesGroup);
}

void CYCycleScrollView::setAutoScroll(bool on) {
    m_autoScroll = on;
    // Stopping comes first even when switching on, which makes this call a restart when the timer
    // already runs.
    invalidateTimer();
    if (on)
        setupTimer();
}

void CYCycleScrollView::setShowPageControl(bool on) {
    m_showPageControl = on;
    if (m_pageControl)
        m_pageControl->setHidden(!on);
}

void CYCycleScrollView::setHidesForSinglePage(bool on) {
    m_hidesForSinglePage = on;
    setupPageControl();
}

void CYCycleScrollView::setPageControlStyle(int style) {
    m_pageControlStyle = style;
    setupPageControl();
}

void CYCycleScrollView::setPageControlAliment(int aliment) {
    m_pageControlAliment = aliment;
    setNeedsLayout();
}

void CYCycleScrollView::setPageControlDotSize(const QSizeF &size) {
    m_pageControlDotSize = size;
    setupPageControl();
}

void CYCycleScrollView::setDotColor(const QColor &c) {
    m_dotColor = c;
    // An invalid colour is stored but leaves the present dots as they are; the next rebuild then
    // keeps the page control's own colour.
    if (m_pageControl && c.isValid())
        m_pageControl->setCurrentPageIndicatorTintColor(c);
}

void CYCycleScrollView::setPlaceholderImage(const QPixmap &image) {
    m_placeholderImage = image;
    // The view is made on the first call and reused afterwards, so later calls only swap the
    // picture.
    if (!m_backgroundImageView) {
        m_backgroundImageView = new ui::ImageView(this);
        m_backgroundImageView->setContentMode(ui::ContentMode::Center);
        m_backgroundImageView->stackUnder(m_mainView);
        m_backgroundImageView->show();
    }
    m_backgroundImageView->setImage(image);
    setNeedsLayout();
}

void CYCycleScrollView::setupPageControl() {
    // Deleting the control also nulls the QPointer, so the early returns below leave no page
    // control, a state the other methods check for.
    if (m_pageControl)
        delete m_pageControl.data();
    const int count = int(m_imagesGroup.size());
    // No pictures at all count as a single page here, so an empty carousel has no dots either
    // unless m_hidesForSinglePage is off.
    if (count <= 1 && m_hidesForSinglePage)
        return;
    if (m_pageControlStyle != 0 && m_pageControlStyle != 1)
        return;
    // Both styles are our page dots; the dot colour is the current page's.
    m_pageControl = new ui::PageControl(this);
    m_pageControl->setNumberOfPages(count);
    // A rebuilt control starts at the page now in view, so a change of style or dot size does not
    // send the dots back to the first page.
    m_pageControl->setCurrentPage(
        m_state.currentPage(m_mainView->contentOffset().x(), m_mainView->bounds().width()));
    if (m_dotColor.isValid())
        m_pageControl->setCurrentPageIndicatorTintColor(m_dotColor);
    m_pageControl->setHidden(!m_showPageControl);
    ui::setUserInteractionEnabled(m_pageControl, false);
    if (m_showPageControl)
        m_pageControl->show();
    setNeedsLayout();
}

void CYCycleScrollView::layoutSubviews() {
    const QRectF b = bounds();
    ui::setFrame(m_mainView, b);
    // The item size is set only when it differs, and never from empty bounds, so the last usable
    // size stays while the view has no area.
    if (!b.isEmpty() && m_flowLayout->itemSize() != b.size())
        m_flowLayout->setItemSize(b.size());
    m_mainView->layoutVisibleItems();
    // Runs when the carousel still stands at the very start. With pages 375 wide and an opening
    // item of 150 the offset becomes 150 * 375 = 56250. Without items or width there is nowhere to
    // scroll, and a later layout tries again.
    if (m_mainView->contentOffset().x() == 0 && m_state.totalItemsCount() > 0 && b.width() > 0)
        m_mainView->setContentOffset(QPointF(m_state.openingItem() * b.width(), 0));
    if (m_pageControl) {
        const int count = int(m_imagesGroup.size());
        const QSizeF size = m_pageControlStyle == 0
                                ? CYCycleScrollState::platformIndicatorSize(count, m_pageControlDotSize)
                                : ui::PageControl::sizeForNumberOfPages(count);
        QRectF frame = CYCycleScrollState::indicatorFrame(size, b.size(), m_pageControlAliment != 0);
        // Our dots sit further apart than the phone's: widen the frame about its centre to hold them.
        const qreal dots = ui::PageControl::sizeForNumberOfPages(count).width();
        // A frame 60 wide that must hold dots 100 wide grows by 20 on the left and 20 on the
        // right, so its centre stays put.
        if (dots > frame.width())
            frame.adjust(-(dots - frame.width()) / 2, 0, (dots - frame.width()) / 2, 0);
        ui::setFrame(m_pageControl, frame);
        m_pageControl->raise();
    }
    if (m_backgroundImageView)
        ui::setFrame(m_backgroundImageView, b);
}

bool CYCycleScrollView::event(QEvent *e) {
    switch (e->type()) {
    // The resume flag is set only if the timer was running, so showing the view again does not
    // start a timer that had been stopped for another reason.
    case QEvent::Hide:
        // Off screen (a tab in the background, a cell put aside): no steps until it shows again.
        if (m_timerRunning) {
            invalidateTimer();
            m_resumeWhenShown = true;
        }
        break;
    // Auto scrolling may have been switched off while the view was hidden, so that is checked
    // again; a single picture has no next page to turn to.
    case QEvent::Show:
        if (m_resumeWhenShown && m_autoScroll && m_state.pictureCount != 1)
            setupTimer();
        m_resumeWhenShown = false;
        break;
    case QEvent::ParentChange:
        // The resume flag goes too, so a later Show event alone does not start the timer again.
        if (!parentWidget()) { // out of the view hierarchy
            invalidateTimer();
            m_resumeWhenShown = false;
        }
        break;
    default:
        break;
    }
    return ui::View::event(e);
}

void CYCycleScrollView::setupTimer() {
    // Cancels any tick still pending, so repeated calls leave one chain of ticks and not several
    // running side by side.
    invalidateTimer();
    m_timerRunning = true;
    scheduleTick();
}

void CYCycleScrollView::scheduleTick() {
    DelayedCalls::after(
        this, m_autoScrollTimeInterval,
        [this] {
            // Covered (a room over the home tab) it keeps its period but turns no page: each turn
            // would repaint whatever covers it, sixty times a second.
            if (ui::stackingOf(this).seen)
                automaticScroll();
            // Each tick queues the next one. The flag is read after the page turn, so a stop made
            // during the turn ends the chain.
            if (m_timerRunning)
                scheduleTick();
        },
        kTimerName);
}

void CYCycleScrollView::invalidateTimer() {
    m_timerRunning = false;
    DelayedCalls::cancel(this, kTimerName);
}

int CYCycleScrollView::currentItem() const {
    const qreal w = m_mainView->bounds().width();
    // Adding half a width before the cut to an integer rounds to the nearest page: with pages 300
    // wide, offset 449 gives item 1 and offset 450 gives item 2. A view without width reports item
    // 0.
    return w > 0 ? int((m_mainView->contentOffset().x() + w * 0.5) / w) : 0;
}

void CYCycleScrollView::automaticScroll() {
    const qreal w = m_flowLayout->itemSize().width();
    // A width of 0 is passed while the collection has no width of its own, so the state is not
    // given a page size that is not on screen yet.
    const auto step = m_state.automaticScrollStep(m_mainView->contentOffset().x(),
                                                  m_mainView->bounds().width() > 0 ? w : 0);
    if (!step)
        return;
    // When the step asks for a jump, the collection goes to that item at once and then on to the
    // target, both without animation. An ordinary step has no jump and slides to its target.
    if (step->jumpTo)
        m_mainView->setContentOffset(QPointF(*step->jumpTo * w, 0), false);
    m_mainView->setContentOffset(QPointF(step->target * w, 0), !step->jumpTo);
}

int CYCycleScrollView::collectionViewNumberOfItemsInSection(ui::CollectionView *, int) {
    return m_state.totalItemsCount();
}

void CYCycleScrollView::configure(CYCollectionViewCell *cell, int item) {
    const int index = m_state.pictureIndex(item);
    // An index outside the list gives a null picture, so a cell being reused does not keep the
    // picture it showed before.
    cell->setImg(index >= 0 && index < m_imagesGroup.size() ? m_imagesGroup[index] : QPixmap());
    // A titles list shorter than the pictures leaves the pages past its end untitled.
    cell->setTitle(index >= 0 && index < m_titlesGroup.size() ? m_titlesGroup[index] : QString());
    // The title's look is set once per cell and skipped on reuse. Colours, font and height must
    // therefore be set before the first cells are made, or those cells keep the old look.
    if (!cell->hasConfigured()) {
        cell->setTitleLabelTextColor(m_titleLabelTextColor);
        cell->setTitleLabelTextFont(m_titleLabelTextFont);
        cell->setTitleLabelBackgroundColor(m_titleLabelBackgroundColor);
        cell->setTitleLabelHeight(m_titleLabelHeight);
        cell->setHasConfigured(true);
    }
}

ui::CollectionViewCell *CYCycleScrollView::collectionViewCellForItemAtIndexPath(ui::CollectionView *cv,
                                                                                const ui::IndexPath &path) {
    // The cast relies on setupMainView having registered CYCollectionViewCell under this
    // identifier; registering another class there would break it.
    auto *cell = static_cast<CYCollectionViewCell *>(
        cv->dequeueReusableCellWithReuseIdentifier(kCellIdentifier, path));
    configure(cell, path.item());
    return cell;
}

void CYCycleScrollView::collectionViewDidSelectItemAtIndexPath(ui::CollectionView *cv,
                                                               const ui::IndexPath &path) {
    // Deselected at once, so the page does not stay marked and can be tapped again.
    cv->deselectItemAtIndexPath(path, false);
    if (m_delegate && m_state.pictureCount > 0)
        m_delegate->cycleScrollViewDidSelectItemAtIndex(this, m_state.pictureIndex(path.item()));
}

void CYCycleScrollView::scrollViewDidScroll(ui::ScrollView *) {
    if (m_imagesGroup.isEmpty() || !m_pageControl)
        return;
    // Runs for timed moves as well as drags, so the dots follow the offset whatever caused it to
    // change.
    m_pageControl->setCurrentPage(
        m_state.currentPage(m_mainView->contentOffset().x(), m_mainView->bounds().width()));
}

void CYCycleScrollView::scrollViewWillBeginDragging(ui::ScrollView *) {
    if (m_autoScroll)
        invalidateTimer();
}

void CYCycleScrollView::scrollViewDidEndDragging(ui::ScrollView *, bool) {
    // A full interval starts when the finger lifts, whether or not the pages are still gliding.
    if (m_autoScroll)
        setupTimer();
}

ImageLoader &CYCycleScrollView::loader() const {
    return m_loader ? *m_loader : ImageLoader::shared();
}

void CYCycleScrollView::loadImageAtIndex(int index) {
    if (index < 0 || index >= m_imageURLStringsGroup.size())
        return;
    const QString address = m_imageURLStringsGroup[index];
    // The address is captured along with the index, because the same index may belong to another
    // picture by the time the answer comes.
    const auto arrived = [this, index, address](const QPixmap &picture) {
        // Dropped when the pages changed since the picture was asked for.
        const bool current = index < m_imageURLStringsGroup.size() &&
                             m_imageURLStringsGroup[index] == address && index < m_imagesGroup.size();
        if (!current)
            return;
        if (!picture.isNull()) {
            m_imagesGroup[index] = picture;
            // Pictures that arrive before the queued refresh has run share that one refresh
            // instead of each redrawing the visible cells.
            if (!m_refreshQueued) {
                m_refreshQueued = true;
                DelayedCalls::onMain(this, [this] {
                    m_refreshQueued = false;
                    showPicturesInSight();
                });
            }
            return;
        }
        // A null picture means the load failed. The count is shared by all pages, so many failing
        // addresses use up the same allowance together.
        if (m_networkFailedRetryCount > CYCycleScrollState::kMaxRetryCount)
            return;
        ++m_networkFailedRetryCount;
        // The address is compared again after the wait, since loadImageAtIndex checks only the
        // index and would otherwise ask once more for a picture of the new list.
        DelayedCalls::after(this, kRetryDelay, [this, index, address] {
            if (index < m_imageURLStringsGroup.size() && m_imageURLStringsGroup[index] == address)
                loadImageAtIndex(index);
        });
    };
    // A page shows its picture whole: the picture is kept at the size it is shown at, not at the
    // size it came at (the service's banners come at twice a page's width).
    loader().loadImage(QUrl(address), this, arrived, (bounds().size() * devicePixelRatioF()).toSize());
}

void CYCycleScrollView::showPicturesInSight() {
    // What a reload of the inner collection would show, without making the pages again.
    for (const ui::IndexPath &path : m_mainView->indexPathsForVisibleItems())
        if (auto *cell = static_cast<CYCollectionViewCell *>(m_mainView->cellForItemAtIndexPath(path)))
            configure(cell, path.item());
}
