#pragma once

#include "app/ZVBaseViewController.h"
#include "discovery/DCKDraggableCardContainer.h"
#include "discovery/FreshLivingViewModel.h"

#include <QPointer>

class FreshLivingCardView;

// The "新鲜" page of the live tab: the fresh rooms as a deck of cards, the top card playing its
// room. Swipes left, right and up move on (down springs back); the deck starts over 0.3 s after
// its last card. The list is asked for when the page is first shown and kept after that. A room
// opened over the page (a launch address, a push) closes the card's room; once it closes with the
// page still in sight, the top card plays again.
class ZVFreshLivingViewController : public ZVBaseViewController,
                                    public ZVPageViewControllerProtocol,
                                    public DCKDraggableCardContainerDataSource,
                                    public DCKDraggableCardContainerDelegate {
    Q_OBJECT
public:
    explicit ZVFreshLivingViewController(QObject *parent = nullptr);

    FreshLivingViewModel *viewModel();
    DCKDraggableCardContainer *container() const { return m_container; }
    FreshLivingCardView *topCard() const;

    void loadData();
    void showTopFreshLivingCardView();
    void destroyCardViewLvingStream();

    void willShowSubController() override;
    void willDisapearSubController() override;

    qint64 cardContainerViewNumberOfViewInIndex(qint64 index) override;
    DCKCardView *cardContainerViewNextViewWithIndex(qint64 index) override;
    void cardContainerViewWillShowNewlytopView(DCKDraggableCardContainer *container,
                                               DCKCardView *card) override;
    void cardContainerViewDidEndDraggingAtIndex(DCKDraggableCardContainer *container, qint64 index,
                                                DCKCardView *card, DCKDraggableDirection direction) override;
    void cardContainerViewDidCompleteAll(DCKDraggableCardContainer *container) override;
    void cardContainerViewDidSelectAtIndex(DCKDraggableCardContainer *container, qint64 index,
                                           DCKCardView *card) override;

protected:
    void viewDidLoad() override;
    void viewWillDisappear(bool animated) override;

private:
    void playCard(FreshLivingCardView *card);
    // Keeps an eye on the room shown now, whichever screen opened it.
    void followShownRoom();
    void shownRoomClosed();

    QPointer<FreshLivingViewModel> m_viewModel;
    QPointer<DCKDraggableCardContainer> m_container;
    bool m_loading = false;
    // Between the page's showing and its leaving (to the other page, another tab or a screen
    // pushed over it); a room over it leaves it shown.
    bool m_shown = false;
    QPointer<QObject> m_followedRoom;
    QMetaObject::Connection m_followedRoomClosed;
};
