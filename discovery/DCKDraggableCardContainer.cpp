/*
 * Runs a deck of cards whose top card follows the finger. On release the card either springs back
 * or the delegate is told the direction; movePositionWithDirection then flies it out while the
 * cards behind move up. The model holds the indexes, places and ratios, and this class holds the
 * widgets: m_currentViews from top to bottom, m_leaving for cards in flight. Each reload raises
 * m_generation, by which animation callbacks from an earlier load know they are stale. Drags and
 * flights are ignored until the opening animation has ended.
 */
#include "discovery/DCKDraggableCardContainer.h"

#include "platform/ui/gestures/PanGestureRecognizer.h"
#include "platform/ui/views/Snapshot.h"

#include <QChildEvent>
#include <QGraphicsEffect>

#include <cmath>

namespace {

QTransform scaled(qreal s) {
    return s == 1 ? QTransform() : QTransform::fromScale(s, s);
}

QTransform turned(double radians) {
    QTransform t;
    if (radians != 0)
        t.rotateRadians(radians);
    return t;
}

// The frame is a copy, so the caller's stays as it was; the size is kept and only the position
// changes.
QRectF centredAt(QRectF frame, const QPointF &centre) {
    frame.moveCenter(centre);
    return frame;
}

} // namespace

DCKDraggableCardContainer::DCKDraggableCardContainer(QWidget *parent) : ui::View(parent) {
    setUp();
    m_model.canDraggableDirection = DCKDraggableDirectionLeft;
}

DCKDraggableCardContainer::~DCKDraggableCardContainer() {
    // Children go with the deck; no restacking while they do.
    m_restacking = true;
}

void DCKDraggableCardContainer::setUp() {
    m_model.setUp();
    m_currentViews.clear();
}

QList<DCKCardView *> DCKDraggableCardContainer::currentViews() const {
    QList<DCKCardView *> out;
    // A card destroyed elsewhere leaves a null pointer in the list. It is skipped here, so
    // positions in the result count living cards only.
    for (const QPointer<DCKCardView> &c : m_currentViews)
        if (c)
            out << c.data();
    return out;
}

DCKCardView *DCKDraggableCardContainer::getCurrentView() const {
    return m_currentViews.isEmpty() ? nullptr : m_currentViews.first().data();
}

void DCKDraggableCardContainer::reloadCardContainer() {
    // From here on, callbacks of animations started before the reload see another generation and
    // do nothing.
    ++m_generation;
    m_dragging = nullptr;
    m_dragPicture = nullptr;
    m_restacking = true;
    // Every subview goes, a card still flying off included; its flight's end finds it gone.
    for (QObject *child : children()) {
        if (auto *w = qobject_cast<QWidget *>(child)) {
            w->hide();
            // Deletion waits for the event loop. This keeps the list of children unchanged while
            // it is walked, and lets a reload be called from a card's own gesture handler.
            w->deleteLater();
        }
    }
    m_restacking = false;
    m_leaving.clear();
    setUp();
    loadNextView();
    // False means the opening has not finished: handlePanGesture and cardViewDirectionAnimation
    // return at once until the last opening step sets it to true.
    m_model.isInitialAnimation = false;
    viewInitialAnimation();
}

void DCKDraggableCardContainer::loadNextView() {
    if (!m_dataSource)
        return;
    const qint64 count = m_dataSource->cardContainerViewNumberOfViewInIndex(m_model.loadedIndex);
    // When the model reports the end, the delegate is told and the cards still in the deck are
    // left alone.
    if (m_model.isComplete(count)) {
        if (m_delegate)
            m_delegate->cardContainerViewDidCompleteAll(this);
        return;
    }
    const int limit = m_model.loadLimit(count);
    // Counting starts from the cards already held, so only the missing ones are asked for: with
    // two held and a limit of three, one card is loaded and takes position 2.
    for (int p = int(m_currentViews.size()); p < limit; ++p) {
        DCKCardView *card = m_dataSource->cardContainerViewNextViewWithIndex(m_model.loadedIndex);
        // A null card uses up its turn, so the deck may end up with fewer cards than the limit.
        if (!card)
            continue;
        m_model.cardLoaded(ui::frame(card));
        card->setParent(this);
        card->lower();
        card->show();
        m_currentViews.append(card);
        // At the first load the cards keep their own frames until the opening animation places them.
        if (m_model.currentIndex != 0 && (p == 1 || p == 2))
            applyPlace(card, m_model.place(p));
    }
    restack();
    DCKCardView *top = getCurrentView();
    if (!top)
        return;
    // The deck's recogniser is created with the card as its parent, which is how it is recognised
    // here. A card that is still on top at a later load does not get a second one.
    bool attached = false;
    for (ui::GestureRecognizer *gr : ui::gestureRecognizers(top))
        attached = attached || gr->parent() == top;
    if (!attached) {
        auto *pan = new ui::PanGestureRecognizer(top);
        connect(pan, &ui::GestureRecognizer::action, this, &DCKDraggableCardContainer::handlePanGesture);
        ui::addGestureRecognizer(top, pan);
    }
    update();
    if (m_delegate)
        m_delegate->cardContainerViewWillShowNewlytopView(this, top);
}

void DCKDraggableCardContainer::viewInitialAnimation() {
    // All cards start invisible so that only the top one is seen popping up; step 3 of the opening
    // brings the others back.
    for (DCKCardView *card : currentViews())
        ui::setAlpha(card, 0);
    DCKCardView *top = getCurrentView();
    if (!top)
        return;
    ui::setAlpha(top, 1);
    ui::setTransform(top, scaled(0.5));
    runOpeningStep(0, m_generation);
}

// The opening: the top card pops from half size over 1.05 and 0.95 to its size, then the cards
// behind appear and slide into their places; only then may the deck be dragged.
void DCKDraggableCardContainer::runOpeningStep(int step, quint64 generation) {
    QPointer<DCKDraggableCardContainer> self(this);
    // Each step starts the next from its end callback. The callback can outlive the deck or a
    // reload, so both are checked before going on.
    auto next = [self, step, generation](bool) {
        if (self && self->m_generation == generation)
            self->runOpeningStep(step + 1, generation);
    };
    // Looked up anew at every step, because the top card can change or vanish between two steps.
    QPointer<DCKCardView> top = getCurrentView();
    switch (step) {
    case 0:
        ui::Animator::animate(0.1, {ui::Change::transformTo(top, scaled(1.05))}, next);
        break;
    case 1:
        ui::Animator::animate(0.1, {ui::Change::transformTo(top, scaled(0.95))}, next,
                              {.curve = ui::Curve::EaseOut});
        break;
    case 2:
        ui::Animator::animate(0.1, {ui::Change::transformTo(top, QTransform())}, next,
                              {.curve = ui::Curve::EaseOut});
        break;
    case 3:
        for (DCKCardView *card : currentViews())
            ui::setAlpha(card, 1);
        ui::Animator::animate(0.25, defaultScaleChanges(), next, {.delay = 0.01, .curve = ui::Curve::Linear});
        break;
    default:
        // Reached after step 3, when the cards have settled in their places.
        m_model.isInitialAnimation = true;
        break;
    }
}

void DCKDraggableCardContainer::notifyLayout() {
    // Reports no direction and ratios of zero, so a delegate that follows the drag can return to
    // its resting look.
    if (m_delegate)
        m_delegate->cardContainderViewUpdatePositionWithDraggableView(this, getCurrentView(),
                                                                      DCKDraggableDirectionDefault, 0, 0);
}

std::vector<ui::Change> DCKDraggableCardContainer::defaultScaleChanges() {
    notifyLayout();
    std::vector<ui::Change> changes;
    int position = 0;
    // The top card has position 0 and each card behind it the next number, the same numbering that
    // loadNextView uses for new cards.
    for (DCKCardView *card : currentViews()) {
        const auto place = m_model.place(position++);
        changes.push_back(ui::Change::frameTo(card, place.frame));
        changes.push_back(ui::Change::transformTo(card, scaled(place.scale)));
    }
    return changes;
}

void DCKDraggableCardContainer::cardViewDefaultScale() {
    notifyLayout();
    int position = 0;
    for (DCKCardView *card : currentViews())
        applyPlace(card, m_model.place(position++));
}

void DCKDraggableCardContainer::applyPlace(QWidget *card, const DCKDraggableCardModel::Place &place) {
    ui::setFrame(card, place.frame);
    ui::setTransform(card, scaled(place.scale));
}

void DCKDraggableCardContainer::cardViewUpDateScale() {
    DCKCardView *top = getCurrentView();
    if (!top)
        return;
    const auto r = m_model.ratios(ui::center(top));
    // The larger of the two distances counts, whichever way the card went: ratios of -0.3 across
    // and 0.1 down give 0.3.
    const float grown = std::max(std::fabs(r.widthF), std::fabs(r.heightF));
    const QList<DCKCardView *> cards = currentViews();
    // Starts at 1 because the top card is placed by the finger. A card for which the model returns
    // no place stays where it is.
    for (int position = 1; position < cards.size(); ++position)
        if (auto place = m_model.grownPlace(position, grown))
            applyPlace(cards[position], *place);
}

void DCKDraggableCardContainer::handlePanGesture(ui::GestureRecognizer *recognizer) {
    auto *pan = qobject_cast<ui::PanGestureRecognizer *>(recognizer);
    if (!pan || !m_model.isInitialAnimation)
        return;
    auto *card = qobject_cast<DCKCardView *>(pan->view());
    // Only the top card drags: a card on its way out keeps its recogniser until it is gone.
    if (!card || card != getCurrentView())
        return;
    switch (pan->state()) {
    case ui::GestureState::Began: {
        // Caught while springing back: it carries on from where it is on screen.
        const QRectF shown = ui::detail::presentationFrame(card);
        ui::Animator::removeAllAnimations(card);
        ui::setFrame(card, shown);
        // Later events of this drag count only while this still points at the card. A flight or a
        // reload clears it, and the rest of the finger's movement is then ignored.
        m_dragging = card;
        m_dragTilt = 0;
        m_model.beginDrag(pan->locationInView(this).y());
        break;
    }
    case ui::GestureState::Changed: {
        if (m_dragging != card)
            return;
        // The card is moved first, since the ratios, the tilt and the places of the cards behind
        // are all worked out from its new centre.
        ui::setCenter(card, ui::center(card) + pan->translationInView(this));
        const auto r = m_model.ratios(ui::center(card));
        m_dragTilt = m_model.tilt(r);
        showDragTilt(card, m_dragTilt);
        cardViewUpDateScale();
        if (m_delegate && getCurrentView())
            m_delegate->cardContainderViewUpdatePositionWithDraggableView(
                this, card, m_model.stepDirection(r), std::fabs(r.widthF), std::fabs(r.heightF));
        // Zeroed so that each event brings only the movement since the last one: a finger 10 and
        // then 15 points from its start moves the card by 10 and then by 5. Without this it would
        // run ahead of the finger.
        pan->setTranslation(QPointF());
        break;
    }
    case ui::GestureState::Ended:
    case ui::GestureState::Cancelled: {
        if (m_dragging != card)
            return;
        m_dragging = nullptr;
        const DCKDraggableDirection d = m_model.releaseDirection(m_model.ratios(ui::center(card)));
        if (d == DCKDraggableDirectionDefault) {
            cardViewDirectionAnimation(DCKDraggableDirectionDefault, false, {});
            return;
        }
        // The card takes over the tilt from its drag picture and stays where it was released.
        // Nothing here makes it leave: the delegate has to call movePositionWithDirection for
        // that.
        endDragTilt(card, m_dragTilt);
        if (m_delegate)
            m_delegate->cardContainerViewDidEndDraggingAtIndex(this, m_model.currentIndex, card, d);
        break;
    }
    default:
        break;
    }
}

void DCKDraggableCardContainer::cardViewTap(ui::GestureRecognizer *recognizer) {
    if (m_currentViews.isEmpty() || !recognizer || !m_delegate)
        return;
    m_delegate->cardContainerViewDidSelectAtIndex(this, m_model.currentIndex,
                                                  qobject_cast<DCKCardView *>(recognizer->view()));
}

void DCKDraggableCardContainer::movePositionWithDirection(qint64 direction, bool isAutomatic,
                                                          UndoHandler undoHandler) {
    cardViewDirectionAnimation(direction, isAutomatic, std::move(undoHandler));
}

void DCKDraggableCardContainer::cardViewDirectionAnimation(qint64 direction, bool isAutomatic,
                                                           UndoHandler undoHandler) {
    // Held weakly, because the callbacks below run later and the card may be gone by then.
    QPointer<DCKCardView> card = getCurrentView();
    if (!m_model.isInitialAnimation || !card)
        return;
    // A card sent off while still under the finger stops following it, or the drag and the flight
    // would both move it.
    if (m_dragging == card)
        m_dragging = nullptr;

    if (direction == DCKDraggableDirectionDefault) {
        endDragTilt(card, 0);
        std::vector<ui::Change> changes{ui::Change::frameTo(card, m_model.defaultFrame)};
        for (ui::Change &c : defaultScaleChanges())
            changes.push_back(std::move(c));
        // The top card straightens and springs back while the cards behind return to their places
        // in the same animation.
        ui::Animator::animate(0.55, std::move(changes), {},
                              {.springDamping = 0.6, .initialSpringVelocity = 0});
        return;
    }

    // A card still being dragged keeps the tilt it has; one released keeps the tilt it was
    // released with (its drag's end already set it).
    if (m_dragPicture)
        endDragTilt(card, m_dragTilt);
    // With an undo handler the card stays in the stack, the model does not move on, and the
    // handler runs at the end of the flight. Without one the card leaves the stack before it
    // flies, so the next card is already on top and can be dragged meanwhile.
    const bool undoable = bool(undoHandler);
    if (!undoable) {
        m_currentViews.removeAll(card);
        m_leaving.append(card);
        // The model must count the card as gone before loadNextView asks it how many cards to load
        // and where they go.
        m_model.cardLeft();
        loadNextView();
    }

    const auto flight =
        DCKDraggableCardModel::flight(direction, isAutomatic, ui::bounds(this).size(), ui::center(card));
    if (!flight.animated) {
        // A direction with no flight: the card has left the stack, so it leaves the screen too
        // rather than stay on top of the new top card.
        if (!undoable)
            removeCard(card);
        return;
    }

    QPointer<DCKDraggableCardContainer> self(this);
    const quint64 generation = m_generation;
    // Ends the flight in one of two ways: the caller's undo, or removal of the card. After a
    // reload it does neither, since reloadCardContainer has already disposed of the card.
    auto landed = [self, card, generation, undoHandler](bool) {
        if (!self || self->m_generation != generation)
            return;
        if (undoHandler)
            undoHandler();
        else
            self->removeCard(card);
    };
    // The stack moves up with the flight; upwards also when the caller will undo it.
    auto flyChanges = [this, card, flight, undoable](bool withLayout) {
        std::vector<ui::Change> changes{
            ui::Change::frameTo(card, centredAt(ui::frame(card), flight.centre)),
            // Also when the turn stays: it keeps the card's picture following its frame.
            ui::Change::transformTo(card, flight.rotation ? turned(*flight.rotation) : ui::transform(card))};
        if (withLayout || !undoable)
            for (ui::Change &c : defaultScaleChanges())
                changes.push_back(std::move(c));
        return changes;
    };
    const ui::AnimationOptions linear{.curve = ui::Curve::Linear};

    // Other directions fly at once; only the upward one has the short squash before it.
    if (direction != DCKDraggableDirectionUp) {
        ui::Animator::animate(flight.seconds, flyChanges(false), landed, linear);
        return;
    }
    std::vector<ui::Change> squash;
    if (flight.squash) {
        // The card dips 7 points and becomes 3 percent wider and 3 percent flatter before it
        // shoots up.
        squash.push_back(ui::Change::frameTo(card, ui::frame(card).translated(0, 7)));
        squash.push_back(ui::Change::transformTo(card, QTransform::fromScale(1.03, 0.97)));
    }
    ui::Animator::animate(
        0.15, std::move(squash),
        [self, card, generation, flyChanges, landed, linear, flight](bool) {
            // If the card vanished during the squash there is nothing to fly, but the ending still
            // runs, so that an undo handler is called or the dead entry is cleared from m_leaving.
            if (!self || self->m_generation != generation || !card)
                return landed(false);
            ui::Animator::animate(flight.seconds, flyChanges(true), landed, linear);
        },
        linear);
}

void DCKDraggableCardContainer::showDragTilt(DCKCardView *card, double radians) {
    if (!m_dragPicture) {
        // An upright card needs no picture; one is made at the first tilt that is not zero and
        // kept until the drag ends.
        if (radians == 0)
            return;
        m_dragPicture = new ui::SnapshotView(card, this);
        m_dragPicture->show();
        // The live card stays where it is, under the finger, but draws nothing.
        ui::detail::applyPresentationAlpha(card, 0);
        restack();
    } else {
        // A graphics effect on the card is switched off just while the picture is retaken, so that
        // the picture shows the card without it.
        QGraphicsEffect *effect = card->graphicsEffect();
        if (effect)
            effect->setEnabled(false);
        m_dragPicture->refresh();
        if (effect)
            effect->setEnabled(true);
    }
    m_dragPicture->setTransform(turned(radians));
}

void DCKDraggableCardContainer::endDragTilt(DCKCardView *card, double radians) {
    if (m_dragPicture) {
        m_dragPicture->hide();
        m_dragPicture->deleteLater();
        m_dragPicture = nullptr;
        // Gives the card back its own alpha, undoing the zero that showDragTilt had set for
        // display.
        if (card)
            ui::detail::applyPresentationAlpha(card, ui::alpha(card));
    }
    // Runs without a picture too, so passing 0 also straightens a card that had kept its tilt from
    // an earlier release.
    if (card)
        ui::setTransform(card, turned(radians));
}

void DCKDraggableCardContainer::removeCard(QPointer<DCKCardView> card) {
    m_leaving.removeAll(card);
    // Also clears the entries of cards that were destroyed during their flight.
    m_leaving.removeAll(nullptr);
    // A card that is in the stack is still in use, so it is neither hidden nor deleted.
    if (!card || m_currentViews.contains(card))
        return;
    // The picture is a widget of its own, so hiding the card alone could leave it on screen.
    if (QWidget *picture = ui::snapshotOf(card))
        picture->hide();
    card->hide();
    card->deleteLater();
}

// New cards go to the bottom, and a card's picture must stand where the card stands, whereas the
// toolkit raises every new picture to the front: put the stack back in order.
void DCKDraggableCardContainer::restack() {
    // Raising a widget sends the very events that eventFilter answers with a restack; without this
    // flag the two would call each other without end.
    if (m_restacking)
        return;
    m_restacking = true;
    auto raise = [](QWidget *card) {
        if (!card)
            return;
        card->raise();
        if (QWidget *picture = ui::snapshotOf(card))
            picture->raise();
    };
    // Each raise puts a widget in front of those before it, so the walk goes from the bottom card
    // up: for A, B, C with A on top it raises C, B, A. The drag picture follows, and cards flying
    // off come last, in front of everything.
    for (auto it = m_currentViews.crbegin(); it != m_currentViews.crend(); ++it)
        raise(*it);
    if (m_dragPicture)
        m_dragPicture->raise();
    for (const QPointer<DCKCardView> &card : m_leaving)
        raise(card);
    m_restacking = false;
}

void DCKDraggableCardContainer::childEvent(QChildEvent *e) {
    // Watches each child widget as it is added, pictures included. The child may still be under
    // construction at this point, so nothing specific to its class may be called on it here.
    if (e->type() == QEvent::ChildAdded && e->child()->isWidgetType())
        e->child()->installEventFilter(this);
    ui::View::childEvent(e);
}

bool DCKDraggableCardContainer::eventFilter(QObject *watched, QEvent *e) {
    // A picture is shown, then raised, by the toolkit as soon as a card turns or scales.
    if ((e->type() == QEvent::ZOrderChange || e->type() == QEvent::Show) && !m_restacking)
        restack();
    // The event is only observed, and the base class decides whether it goes on to the child.
    return ui::View::eventFilter(watched, e);
}
