/*
 * Runs a deck of room cards and decides when the top card plays. Showing the page either loads the
 * list or plays the top card; a loaded list reloads the deck, which reports its new top card back
 * here to be played. m_shown gates playing that starts from deck or room events, and m_loading
 * keeps requests from overlapping. While a card plays, the presenter's current room is followed,
 * so that its closing can start the top card again.
 */
#include "discovery/ZVFreshLivingViewController.h"

#include "app/ui/ZVLoadStatusView.h"
#include "app/ui/ZVRefreshHeader.h"
#include "app/util/ZVLogging.h"
#include "discovery/FreshLivingCardView.h"
#include "platform/foundation/DelayedCalls.h"
#include "platform/ui/system/Window.h"
#include "platform/ui/views/View.h"

ZVFreshLivingViewController::ZVFreshLivingViewController(QObject *parent) : ZVBaseViewController(parent) {
    setTitle(QStringLiteral("新鲜"));
}

// Created on first use and owned by this controller, so callers needn't wait for the view to load.
FreshLivingViewModel *ZVFreshLivingViewController::viewModel() {
    if (!m_viewModel)
        m_viewModel = new FreshLivingViewModel(this);
    return m_viewModel;
}

// Null before the view has loaded, and also when the deck has no current card or one of another
// type.
FreshLivingCardView *ZVFreshLivingViewController::topCard() const {
    return m_container ? qobject_cast<FreshLivingCardView *>(m_container->getCurrentView()) : nullptr;
}

void ZVFreshLivingViewController::viewDidLoad() {
    auto *root = qobject_cast<ui::View *>(view());
    if (root)
        root->setBackgroundColor(QColor(237, 234, 229));
    m_container = new DCKDraggableCardContainer(view());
    ui::setFrame(m_container, ui::bounds(view()));
    ui::setAutoresizingMask(m_container, ui::FlexibleSize);
    m_container->setDataSource(this);
    m_container->setDelegate(this);
    m_container->setCanDraggableDirection(DCKDraggableDirectionLeft | DCKDraggableDirectionRight |
                                          DCKDraggableDirectionUp);
    // Shown only once a request failed with no list to show: an empty page would otherwise wait
    // for the next showing; the overlay says so and asks again by itself, or at a tap.
    KQLoadStatus::addLoadStatusViewWithLoadHandler(view(), zv_weakAction(this, [this] { loadData(); }));
}

void ZVFreshLivingViewController::viewWillDisappear(bool) {
    // Cleared so that the queued notice of the card's room closing finds the page gone and doesn't
    // start it again.
    m_shown = false;
    destroyCardViewLvingStream();
}

void ZVFreshLivingViewController::loadData() {
    // One request at a time: showing the page again while it is asked for sends nothing more.
    if (m_loading)
        return;
    m_loading = true;
    QPointer<ZVFreshLivingViewController> self(this);
    viewModel()->getFreshLiving([self](const std::optional<ZVError> &error) {
        if (!self)
            return;
        // Cleared on success and failure alike; left set, it would block every later load.
        self->m_loading = false;
        if (ZVLoadStatusView *overlay = KQLoadStatus::statusView(self->view())) {
            // A failure counts as one only with no list at all. With an earlier list held, the
            // overlay is dismissed and the cards stay.
            if (error && !self->viewModel()->dataSource())
                overlay->setStatusFail();
            else
                overlay->setStatusSuccess();
        }
        // Nothing is played here: the reloaded deck announces its top card, and that callback
        // plays it if the page is shown.
        if (!error && self->m_container)
            self->m_container->reloadCardContainer();
    });
}

void ZVFreshLivingViewController::willShowSubController() {
    qCDebug(lcDiscovery) << "fresh page shown";
    // Set before anything is loaded or played, because the deck's callback plays a card only while
    // this is true.
    m_shown = true;
    showTopFreshLivingCardView();
}

void ZVFreshLivingViewController::willDisapearSubController() {
    m_shown = false;
    destroyCardViewLvingStream();
}

void ZVFreshLivingViewController::showTopFreshLivingCardView() {
    // Tests whether there is a list, not whether it has rooms: one that came back empty is not
    // asked for again.
    if (!viewModel()->dataSource()) {
        loadData();
        return;
    }
    if (FreshLivingCardView *card = topCard())
        playCard(card);
}

void ZVFreshLivingViewController::playCard(FreshLivingCardView *card) {
    card->showLivingStrem();
    // Must follow the card's start, since it reads whichever room the presenter shows at that
    // moment.
    followShownRoom();
}

void ZVFreshLivingViewController::followShownRoom() {
    QObject *room = FreshLivingCardView::presenter().shownRoom();
    // The room is already connected; a second connection would report its closing twice.
    if (room == m_followedRoom)
        return;
    // From here the closing of the earlier room no longer matters. On the first call the
    // connection is empty and this does nothing.
    disconnect(m_followedRoomClosed);
    m_followedRoom = room;
    // Queued: the room is on its way out when it says so, and the next one is opened only after.
    if (room)
        m_followedRoomClosed = connect(room, &QObject::destroyed, this,
                                       &ZVFreshLivingViewController::shownRoomClosed, Qt::QueuedConnection);
}

void ZVFreshLivingViewController::shownRoomClosed() {
    // The call is queued, so the page may have been left between the room's closing and this
    // point.
    if (!m_shown)
        return;
    // The room that closed the card's may have been replaced by yet another; the card waits for
    // the last one.
    if (FreshLivingCardView::presenter().shownRoom()) {
        // Moves the watch to the replacing room, whose own closing leads back here. If A gives way
        // to B, the card waits until B closes.
        followShownRoom();
        return;
    }
    showTopFreshLivingCardView();
}

void ZVFreshLivingViewController::destroyCardViewLvingStream() {
    if (FreshLivingCardView *card = topCard())
        card->destroyLivingStream();
}

qint64 ZVFreshLivingViewController::cardContainerViewNumberOfViewInIndex(qint64) {
    const auto &list = viewModel()->dataSource();
    return list ? list->size() : 0;
}

DCKCardView *ZVFreshLivingViewController::cardContainerViewNextViewWithIndex(qint64 index) {
    const auto &list = viewModel()->dataSource();
    // The list is read afresh on each call, so an index outside its present range yields no card.
    if (!list || index < 0 || index >= list->size())
        return nullptr;
    const QRectF screen = ui::frame(view());
    const QSizeF phone = ui::Screen::portraitSize();
    // The placement depends on the page's present size and on the phone's longer side, and also
    // decides whether the card is built compact.
    const auto placement =
        FreshLivingCardView::placement(screen.size(), std::max(phone.width(), phone.height()));
    auto *card = new FreshLivingCardView(placement.compact);
    ui::setFrame(card, placement.frame);
    card->setup(list->at(index));
    return card;
}

void ZVFreshLivingViewController::cardContainerViewWillShowNewlytopView(DCKDraggableCardContainer *,
                                                                        DCKCardView *card) {
    // Reached after a swipe as well as after a reload, which makes it the common point where a new
    // top card starts.
    qCDebug(lcDiscovery) << "fresh card on top";
    // A list that arrives, or a deck that starts over, after the page has gone plays nothing there.
    if (auto *fresh = qobject_cast<FreshLivingCardView *>(card); fresh && m_shown)
        playCard(fresh);
}

void ZVFreshLivingViewController::cardContainerViewDidEndDraggingAtIndex(DCKDraggableCardContainer *container,
                                                                         qint64, DCKCardView *,
                                                                         DCKDraggableDirection direction) {
    // Dragging alone doesn't advance the deck; this call does. Any other direction is left to the
    // container.
    if (direction == DCKDraggableDirectionUp || direction == DCKDraggableDirectionRight ||
        direction == DCKDraggableDirectionLeft)
        container->movePositionWithDirection(direction, false);
}

void ZVFreshLivingViewController::cardContainerViewDidCompleteAll(DCKDraggableCardContainer *container) {
    // The deck may be destroyed during the delay, so the delayed call holds a guarded pointer and
    // checks it.
    QPointer<DCKDraggableCardContainer> deck = container;
    DelayedCalls::after(this, 0.3, [deck] {
        if (deck)
            deck->reloadCardContainer();
    });
}

void ZVFreshLivingViewController::cardContainerViewDidSelectAtIndex(DCKDraggableCardContainer *, qint64 index,
                                                                    DCKCardView *) {
    qCDebug(lcDiscovery) << "++ index :" << index;
}
