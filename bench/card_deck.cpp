// The card deck: one drag step from the mouse event to the repainted 375 x 667 screen (the top card
// moves and turns as a freshly taken picture, the two cards behind grow), beside the plain form of
// the same picture (three cards shown as pictures, one turned a little more at each step); the time
// to take a picture of a card; and 100 reloads of the deck, counting card widgets and memory.
// Goals: at most four card widgets (three and one on its way out) and one search model at a time;
// a drag that did not spring back or a picture not taken fails its case. Each prints PASS or FAIL,
// and the exit status is non-zero on any FAIL.
// A small program rather than Google Benchmark, for medians and p95 of alternated runs.
//   bench_card_deck [RUNS]      (default 5 runs of each side, alternated)
#include "app/net/ZVHTTPAPIManager.h"
#include "bench/BenchSupport.h"
#include "discovery/DCKDraggableCardContainer.h"
#include "discovery/SearchViewController.h"
#include "platform/ui/views/Button.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/Snapshot.h"
#include "platform/ui/views/View.h"
#include "sandbox/SandboxServer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QProcess>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

using bench::picture;
using bench::send;
using bench::Stats;

// A card as the fresh deck shows one: a cover picture, a title and a few lines.
DCKCardView *makeCard(int seed) {
    auto *card = new DCKCardView(QRectF(20, 104, 335, 460));
    card->setBackgroundColor(Qt::white);
    auto *cover = new ui::ImageView(picture(335, 188, seed), card);
    ui::setFrame(cover, QRectF(0, 0, 335, 188));
    for (int i = 0; i < 4; ++i) {
        auto *l = new ui::Label(QStringLiteral("第 %1 行 主播的房间 room").arg(i), card);
        ui::setFrame(l, QRectF(12, 200 + i * 28, 300, 22));
    }
    return card;
}

void waitExposed(QWidget *w) {
    QElapsedTimer wait;
    wait.start();
    while (!(w->windowHandle() && w->windowHandle()->isExposed()) && wait.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

void runFor(double seconds) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < seconds * 1000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

class Source : public DCKDraggableCardContainerDataSource, public DCKDraggableCardContainerDelegate {
public:
    qint64 cardContainerViewNumberOfViewInIndex(qint64) override { return 15; }
    DCKCardView *cardContainerViewNextViewWithIndex(qint64 index) override { return makeCard(int(index)); }
    void cardContainerViewWillShowNewlytopView(DCKDraggableCardContainer *, DCKCardView *) override {}
    void cardContainerViewDidEndDraggingAtIndex(DCKDraggableCardContainer *, qint64, DCKCardView *,
                                                DCKDraggableDirection) override {}
};

// Side A: the deck itself, dragged by mouse events through its pan recogniser.
struct DeckScreen {
    ui::View screen{QRectF(0, 0, 375, 667)};
    DCKDraggableCardContainer *deck = nullptr;
    Source source;
    DeckScreen() {
        screen.setBackgroundColor(QColor(237, 234, 229));
        deck = new DCKDraggableCardContainer(&screen);
        ui::setFrame(deck, QRectF(0, 0, 375, 667));
        deck->setDataSource(&source);
        deck->setDelegate(&source);
        deck->setCanDraggableDirection(7);
        screen.show();
        waitExposed(&screen);
        deck->reloadCardContainer();
        runFor(0.8);
    }
    // 60 steps of 2 points right and 1 down, then back; the card springs back after each run.
    void run(Stats &stats) {
        DCKCardView *card = deck->getCurrentView();
        if (!card || !deck->isInitialAnimation()) {
            ++stats.failures;
            return;
        }
        QWidget *w = card->childAt(200, 400) ? card->childAt(200, 400) : card;
        QPointF at = screen.mapToGlobal(QPointF(220, 504));
        send(w, QEvent::MouseButtonPress, at);
        for (int i = 0; i < 60; ++i) {
            at += i < 30 ? QPointF(2, 1) : QPointF(-2, -1);
            QElapsedTimer t;
            t.start();
            send(w, QEvent::MouseMove, at);
            screen.repaint();
            stats.add(double(t.nsecsElapsed()) / 1e6);
        }
        send(w, QEvent::MouseButtonRelease, at);
        runFor(0.6);
        if (ui::frame(card) != deck->defaultFrame())
            ++stats.failures;
    }
};

// Side B: three cards as pictures, the top one moved and turned by hand at each step.
struct PictureScreen {
    ui::View screen{QRectF(0, 0, 375, 667)};
    DCKCardView *cards[3] = {};
    PictureScreen() {
        screen.setBackgroundColor(QColor(237, 234, 229));
        for (int i = 2; i >= 0; --i) {
            cards[i] = makeCard(i);
            cards[i]->setParent(&screen);
            ui::setFrame(cards[i], QRectF(20, 104 + 7 * i, 335, 460));
            cards[i]->show();
            ui::setTransform(cards[i], QTransform::fromScale(1 - 0.02 * i, 1 - 0.02 * i));
        }
        screen.show();
        waitExposed(&screen);
    }
    void run(Stats &stats) {
        QPointF offset;
        for (int i = 0; i < 60; ++i) {
            offset += i < 30 ? QPointF(2, 1) : QPointF(-2, -1);
            QElapsedTimer t;
            t.start();
            ui::setFrame(cards[0], QRectF(QPointF(20, 104) + offset, QSizeF(335, 460)));
            QTransform turn;
            turn.rotateRadians(offset.x() / 167.5 * M_PI / 20 + 1e-6);
            ui::setTransform(cards[0], turn);
            if (auto *picture = qobject_cast<ui::SnapshotView *>(ui::snapshotOf(cards[0])))
                picture->refresh();
            screen.repaint();
            stats.add(double(t.nsecsElapsed()) / 1e6);
        }
    }
};

} // namespace

int main(int argc, char **argv) {
    bench::offscreenUnlessSet();
    QApplication app(argc, argv);
    const int runs = bench::runsArgument(argc, argv);
    bench::uptime();

    Stats deckStep, pictureStep, grab;
    {
        DeckScreen a;
        PictureScreen b;
        for (int r = 0; r < runs; ++r) {
            a.run(deckStep);
            b.run(pictureStep);
        }
        for (int r = 0; r < runs * 20; ++r) {
            QElapsedTimer t;
            t.start();
            const QPixmap pm = a.deck->getCurrentView()->grab();
            grab.add(double(t.nsecsElapsed()) / 1e6);
            if (pm.isNull())
                ++grab.failures;
        }
    }
    deckStep.print("deck drag step to repaint (three cards)");
    pictureStep.print("three pictures, top one turned, to repaint");
    grab.print("taking a picture of a card");

    // 100 reloads: the deck holds at most three cards plus one on its way out, and memory stays.
    DeckScreen reloads;
    int mostCards = 0;
    long firstKb = 0;
    for (int i = 0; i < 100; ++i) {
        reloads.deck->reloadCardContainer();
        runFor(0.02);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        mostCards = std::max(mostCards, int(reloads.deck->findChildren<DCKCardView *>().size()));
        if (i == 9)
            firstKb = bench::residentKb();
    }
    std::printf("100 reloads: at most %d card widgets; resident memory after 10: %ld kB, after 100: %ld kB\n",
                mostCards, firstKb, bench::residentKb());

    // 100 searches against the stand-in, one after the other without waiting: one view model at a
    // time, and memory that stays.
    SandboxServer server;
    if (!server.start()) {
        std::printf("search: the stand-in did not start\n");
        return 1;
    }
    ZVHTTPAPIManager::manager().setBaseURLForTesting(QUrl(server.baseUrl()));
    SearchViewController search;
    search.view();
    int mostModels = 0;
    long searchStartKb = 0;
    for (int i = 0; i < 100; ++i) {
        search.searchTextField()->setText(i % 2 ? QStringLiteral("回放") : QStringLiteral("星"));
        search.searchAction();
        runFor(0.02);
        mostModels = std::max(mostModels, int(search.findChildren<SearchViewModel *>().size()));
        if (i == 9)
            searchStartKb = bench::residentKb();
    }
    runFor(0.5);
    std::printf(
        "100 searches: at most %d search models; resident memory after 10: %ld kB, after 100: %ld kB\n",
        mostModels, searchStartKb, bench::residentKb());

    bench::Goals goals;
    goals.runs("deck drags, each springing back", deckStep.failures, runs);
    goals.runs("taking a picture of a card", grab.failures, qsizetype(grab.ms.size()));
    goals.check("100 reloads: at most 4 card widgets", mostCards <= 4,
                QStringLiteral("at most %1 card widgets").arg(mostCards));
    goals.check("100 searches: one search model at a time", mostModels <= 1,
                QStringLiteral("at most %1 search models").arg(mostModels));
    bench::uptime();
    return goals.finish();
}
