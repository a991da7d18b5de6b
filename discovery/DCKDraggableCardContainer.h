#pragma once

#include "discovery/DCKCardView.h"
#include "discovery/DCKDraggableCardModel.h"
#include "discovery/DCKDraggableDirection.h"
#include "platform/ui/views/Animator.h"
#include "platform/ui/views/View.h"

#include <QList>
#include <QPointer>

#include <functional>
#include <vector>

namespace ui {
class GestureRecognizer;
class SnapshotView;
} // namespace ui

class DCKDraggableCardContainer;

// Where the deck's cards come from.
class DCKDraggableCardContainerDataSource {
public:
    virtual ~DCKDraggableCardContainerDataSource() = default;
    // The number of cards in all; the deck passes the index of the next card it will ask for.
    virtual qint64 cardContainerViewNumberOfViewInIndex(qint64 index) = 0;
    // A new card for `index`, already given its frame; nullptr loads nothing. The deck owns it.
    virtual DCKCardView *cardContainerViewNextViewWithIndex(qint64 index) = 0;
};

// What the deck tells its owner.
class DCKDraggableCardContainerDelegate {
public:
    virtual ~DCKDraggableCardContainerDelegate() = default;
    // `card` has just become the top card.
    virtual void cardContainerViewWillShowNewlytopView(DCKDraggableCardContainer *container,
                                                       DCKCardView *card) = 0;
    // A drag was released past a threshold in an allowed direction; the card stays where it was
    // dropped until the delegate moves it (normally movePositionWithDirection with `direction`).
    virtual void cardContainerViewDidEndDraggingAtIndex(DCKDraggableCardContainer *container, qint64 index,
                                                        DCKCardView *card,
                                                        DCKDraggableDirection direction) = 0;
    // The last card has left.
    virtual void cardContainerViewDidCompleteAll(DCKDraggableCardContainer *) {}
    // Reported by cardViewTap.
    virtual void cardContainerViewDidSelectAtIndex(DCKDraggableCardContainer *, qint64, DCKCardView *) {}
    // Each drag step, and with direction 0 and ratios 0 whenever the stack is laid out again.
    virtual void cardContainderViewUpdatePositionWithDraggableView(DCKDraggableCardContainer *, DCKCardView *,
                                                                   DCKDraggableDirection, float, float) {}
};

// A stack of at most three cards from a data source. The top card follows a finger (a pan
// recogniser on each top card) and tilts as it moves; released far enough in an allowed direction it
// is reported to the delegate, otherwise it springs back. The cards behind sit lower and smaller
// and grow into place while the top card is dragged away.
//
// Turned and scaled cards show as pictures of themselves (ui::setTransform); the top card at rest
// is the live widget. While it is dragged the live card stays in place, invisible, under a picture
// of it that is taken again at every step, so that what plays inside it keeps moving.
class DCKDraggableCardContainer : public ui::View {
    Q_OBJECT
public:
    using UndoHandler = std::function<void()>;

    explicit DCKDraggableCardContainer(QWidget *parent = nullptr);
    ~DCKDraggableCardContainer() override;

    DCKDraggableCardContainerDataSource *dataSource() const { return m_dataSource; }
    void setDataSource(DCKDraggableCardContainerDataSource *d) { m_dataSource = d; }
    DCKDraggableCardContainerDelegate *delegate() const { return m_delegate; }
    void setDelegate(DCKDraggableCardContainerDelegate *d) { m_delegate = d; }

    qint64 canDraggableDirection() const { return m_model.canDraggableDirection; }
    void setCanDraggableDirection(qint64 mask) { m_model.canDraggableDirection = mask; }

    // The loaded cards, top card first.
    QList<DCKCardView *> currentViews() const;
    qint64 loadedIndex() const { return m_model.loadedIndex; }
    qint64 currentIndex() const { return m_model.currentIndex; }
    QRectF defaultFrame() const { return m_model.defaultFrame; }
    double cardCenterX() const { return m_model.cardCenterX; }
    double cardCenterY() const { return m_model.cardCenterY; }
    qint64 moveSlope() const { return m_model.moveSlope; }
    bool isInitialAnimation() const { return m_model.isInitialAnimation; }

    // Starts the deck over: every card goes, the first ones load, the opening animation runs.
    void reloadCardContainer();
    DCKCardView *getCurrentView() const;

    void movePositionWithDirection(qint64 direction, bool isAutomatic, UndoHandler undoHandler = {});
    // The move of the top card; ignored during the opening animation and without a top card.
    void cardViewDirectionAnimation(qint64 direction, bool isAutomatic, UndoHandler undoHandler);

    // The pan action of the top card.
    void handlePanGesture(ui::GestureRecognizer *recognizer);
    // For a tap recogniser an owner attaches to a card.
    void cardViewTap(ui::GestureRecognizer *recognizer);

protected:
    void childEvent(QChildEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    void setUp();
    void loadNextView();
    void viewInitialAnimation();
    void runOpeningStep(int step, quint64 generation);
    // Lays the stack out: at once, or as changes of an animation.
    void cardViewDefaultScale();
    std::vector<ui::Change> defaultScaleChanges();
    void cardViewUpDateScale();
    void applyPlace(QWidget *card, const DCKDraggableCardModel::Place &place);
    void notifyLayout();

    void showDragTilt(DCKCardView *card, double radians);
    // Ends the drag picture; the card keeps `radians` as its transform.
    void endDragTilt(DCKCardView *card, double radians);
    void removeCard(QPointer<DCKCardView> card);
    void restack();

    DCKDraggableCardModel m_model;
    DCKDraggableCardContainerDataSource *m_dataSource = nullptr;
    DCKDraggableCardContainerDelegate *m_delegate = nullptr;
    QList<QPointer<DCKCardView>> m_currentViews;
    QList<QPointer<DCKCardView>> m_leaving; // cards on their way out, above the stack
    quint64 m_generation = 0;               // moves on with every reload
    QPointer<DCKCardView> m_dragging;
    double m_dragTilt = 0;
    QPointer<ui::SnapshotView> m_dragPicture;
    bool m_restacking = false;
};
