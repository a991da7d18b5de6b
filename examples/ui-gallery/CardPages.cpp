// Gallery pages for the card deck: five cards to swipe left, right or up (down springs back), the
// deck starting over 0.3 s after the last one; and the same deck held mid-drag by a scripted finger.
#include "GalleryPages.h"

#include "discovery/DCKDraggableCardContainer.h"
#include "platform/foundation/DelayedCalls.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Label.h"

#include <QCoreApplication>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>

namespace {

// Shows a DCKDraggableCardContainer filled with painted gradient cards, either at rest or caught
// mid-drag. deckPage builds the container and gives it a Deck, which acts as both data source and
// delegate: it builds a card for each index asked for, hands the direction of a finished drag back
// to the container and asks for a reload after the last card. The first reload runs 0.05 s after
// the page is built. For the mid-drag page a press and ten moves are sent later with no release,
// so the drag never ends.
QPixmap cover(int seed) {
    QPixmap pm(335, 200);
    QPainter p(&pm);
    QLinearGradient g(0, 0, pm.width(), pm.height());
    // The modulo keeps hues within the 0 to 359 that fromHsv accepts: seed 4 gives 268 here and
    // (268 + 140) % 360 = 48 below.
    g.setColorAt(0, QColor::fromHsv((seed * 67) % 360, 180, 240));
    g.setColorAt(1, QColor::fromHsv((seed * 67 + 140) % 360, 200, 110));
    p.fillRect(pm.rect(), g);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 190));
    p.drawEllipse(QPointF(pm.width() * 0.7, pm.height() * 0.45), 40, 40);
    return pm;
}

class Deck : public QObject,
             public DCKDraggableCardContainerDataSource,
             public DCKDraggableCardContainerDelegate {
public:
    // The container is the QObject parent, so this object is deleted with it and m_deck needs no
    // cleanup.
    explicit Deck(DCKDraggableCardContainer *deck) : QObject(deck), m_deck(deck) {
        deck->setDataSource(this);
        deck->setDelegate(this);
        deck->setCanDraggableDirection(DCKDraggableDirectionLeft | DCKDraggableDirectionRight |
                                       DCKDraggableDirectionUp);
    }

    qint64 cardContainerViewNumberOfViewInIndex(qint64) override { return 5; }
    DCKCardView *cardContainerViewNextViewWithIndex(qint64 index) override {
        const QRectF bounds = ui::bounds(m_deck);
        // With a 375-point container the card is 335 wide, the width of the pixmap cover() paints.
        auto *card = new DCKCardView(QRectF(20, 40, bounds.width() - 40, 460));
        card->setBackgroundColor(Qt::white);
        auto *picture = new ui::ImageView(cover(int(index)), card);
        ui::setFrame(picture, QRectF(0, 0, bounds.width() - 40, 200));
        auto *title = new ui::Label(QStringLiteral("第 %1 张卡片").arg(index + 1), card);
        title->setPixelFont(17, true);
        ui::setFrame(title, QRectF(16, 216, 300, 24));
        auto *hint = new ui::Label(QStringLiteral("向左、向右或向上滑走；向下会弹回"), card);
        hint->setPixelFont(13);
        hint->setTextColor(QColor(120, 120, 120));
        ui::setFrame(hint, QRectF(16, 248, 300, 20));
        return card;
    }
    void cardContainerViewWillShowNewlytopView(DCKDraggableCardContainer *, DCKCardView *) override {}
    void cardContainerViewDidEndDraggingAtIndex(DCKDraggableCardContainer *deck, qint64, DCKCardView *,
                                                DCKDraggableDirection d) override {
        deck->movePositionWithDirection(d, false);
    }
    void cardContainerViewDidCompleteAll(DCKDraggableCardContainer *deck) override {
        DelayedCalls::after(deck, 0.3, [deck] { deck->reloadCardContainer(); });
    }

private:
    DCKDraggableCardContainer *m_deck;
};

QWidget *deckPage(QWidget *parent, bool holdMidDrag) {
    auto *root = new ui::View(parent);
    root->setBackgroundColor(QColor(237, 234, 229));
    ui::setFrame(root, QRectF(0, 0, 375, 603));
    auto *deck = new DCKDraggableCardContainer(root);
    ui::setFrame(deck, QRectF(0, 0, 375, 603));
    // No pointer is kept, because the constructor both parents the Deck to the container and
    // installs it there.
    new Deck(deck);
    DelayedCalls::after(deck, 0.05, [deck] { deck->reloadCardContainer(); });
    if (holdMidDrag) {
        // A finger that presses on the card and moves it right and down without letting go.
        DelayedCalls::after(deck, 0.8, [deck] {
            // By 0.8 s the reload asked for at 0.05 s has had time to supply a card; with none
            // there, no events are sent.
            DCKCardView *card = deck->getCurrentView();
            if (!card)
                return;
            // Events go straight to a widget, bypassing Qt's own hit test, so the child under the
            // point is looked up here, with the card itself as fallback.
            QWidget *target = card->childAt(40, 300) ? card->childAt(40, 300) : card;
            // Positions are fixed on the screen: the card moves under the finger.
            const QPointF start = card->mapToGlobal(QPointF(40, 300));
            // The local position is worked out anew for each event, since the target may have
            // moved after the previous one.
            auto send = [target](QEvent::Type type, QPointF global) {
                const QPointF local = target->mapFromGlobal(global);
                QMouseEvent e(type, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
                QCoreApplication::sendEvent(target, &e);
            };
            send(QEvent::MouseButtonPress, start);
            for (int i = 1; i <= 10; ++i)
                send(QEvent::MouseMove, start + QPointF(11 * i, 4 * i));
        });
    }
    return root;
}

// The drag page's 1.2 s delay leaves 0.4 s after the scripted moves, which end 110 right and 40
// down.
const gallery::Register registrations[] = {
    {QStringLiteral("deck"), QStringLiteral("Card deck"), [](QWidget *p) { return deckPage(p, false); }, 1.0},
    {QStringLiteral("deckdrag"), QStringLiteral("Card deck mid-drag"),
     [](QWidget *p) { return deckPage(p, true); }, 1.2},
};

} // namespace
