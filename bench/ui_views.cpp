// Gestures and views: what one step of a pan costs from the mouse event to the repainted screen
// (through a pan recogniser, beside a widget that moves the card from its own mouse handler), and
// what a 750 x 490 blur costs the main thread (BlurView, the blur made on a worker) beside the
// app's blur helper run on the calling thread; plus the worker's own time for the blur.
// A small program rather than Google Benchmark, for medians and p95 of alternated runs. A case
// with a failed run (a card that did not come back, a blur without a picture) prints FAIL and the
// exit status is non-zero.
//   bench_ui_views [RUNS]      (default 5 runs of each side, alternated)
#include "app/util/UIImage+Util.h"
#include "bench/BenchSupport.h"
#include "platform/ui/gestures/PanGestureRecognizer.h"
#include "platform/ui/views/BlurView.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/View.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QProcess>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

using bench::picture;
using bench::send;
using bench::Stats;

// A room-like screen: a backdrop picture, a few labels, and a 375 x 211 player card to drag.
struct PanScreen {
    ui::View screen{QRectF(0, 0, 375, 667)};
    ui::ImageView *card = nullptr;
    QWidget *surface = nullptr;

    PanScreen() {
        screen.setBackgroundColor(Qt::white);
        auto *back = new ui::ImageView(picture(375, 667, 1), &screen);
        ui::setFrame(back, QRectF(0, 0, 375, 667));
        for (int i = 0; i < 12; ++i) {
            auto *l = new ui::Label(QStringLiteral("第 %1 行 聊天消息 message").arg(i), &screen);
            ui::setFrame(l, QRectF(10, 260 + i * 30, 355, 24));
        }
        card = new ui::ImageView(picture(375, 211, 2), &screen);
        ui::setFrame(card, QRectF(0, 0, 375, 211));
        screen.show();
        // Repaints only reach a window the platform has exposed.
        QElapsedTimer wait;
        wait.start();
        while (!(screen.windowHandle() && screen.windowHandle()->isExposed()) && wait.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        screen.repaint();
    }
};

// Side A: a pan recogniser on the card moves it by the translation.
struct RecogniserPan : PanScreen {
    ui::PanGestureRecognizer pan;
    RecogniserPan() {
        ui::addGestureRecognizer(card, &pan);
        QObject::connect(&pan, &ui::GestureRecognizer::action, [this] {
            const QPointF t = pan.translationInView(card);
            ui::setFrame(card, ui::frame(card).translated(t));
            pan.setTranslation({0, 0}, card);
        });
        surface = card;
    }
};

// Side B: the card moves itself from its own mouse handler (what a screen would do without the layer).
class SelfDraggingCard : public ui::ImageView {
public:
    using ui::ImageView::ImageView;
    QPointF last;

protected:
    void mousePressEvent(QMouseEvent *e) override { last = e->globalPosition(); }
    void mouseMoveEvent(QMouseEvent *e) override {
        const QPointF d = e->globalPosition() - last;
        last = e->globalPosition();
        ui::setFrame(this, ui::frame(this).translated(d));
    }
};

struct PlainPan : PanScreen {
    PlainPan() {
        auto *self = new SelfDraggingCard(picture(375, 211, 2), &screen);
        ui::setFrame(self, QRectF(0, 0, 375, 211));
        delete card;
        card = self;
        screen.repaint();
        surface = card;
    }
};

// One drag of 60 steps of 3 points down and back; each step timed from the event to the repaint.
void panRun(PanScreen &s, Stats &stats) {
    QWidget *w = s.surface;
    const QRectF start = ui::frame(s.card);
    QPointF at = s.screen.mapToGlobal(QPointF(100, 100));
    send(w, QEvent::MouseButtonPress, at);
    for (int i = 0; i < 60; ++i) {
        at += QPointF(0, i < 30 ? 3 : -3);
        QElapsedTimer t;
        t.start();
        send(w, QEvent::MouseMove, at);
        s.screen.repaint();
        stats.add(double(t.nsecsElapsed()) / 1e6);
    }
    send(w, QEvent::MouseButtonRelease, at);
    // Both sides must have moved the card back to where it started (slop aside).
    if (std::abs(ui::frame(s.card).y() - start.y()) > 12) {
        ++stats.failures;
        std::fprintf(stderr, "card ended at %g, started at %g\n", ui::frame(s.card).y(), start.y());
    }
    ui::setFrame(s.card, start);
}

} // namespace

int main(int argc, char **argv) {
    bench::offscreenUnlessSet();
    QApplication app(argc, argv);
    const int runs = bench::runsArgument(argc, argv);
    bench::uptime();

    Stats recogniser, plain;
    {
        RecogniserPan a;
        PlainPan b;
        for (int r = 0; r < runs; ++r) {
            panRun(a, recogniser);
            panRun(b, plain);
        }
    }
    recogniser.print("pan step to repaint, pan recogniser");
    plain.print("pan step to repaint, widget's own handler");

    // Blur: a fresh 750 x 490 picture each time, so every request is a cache miss.
    Stats mainThread, worker, callingThread;
    ui::BlurCache cache;
    ui::BlurView view(ui::BlurStyle::Dark);
    view.setCache(&cache);
    ui::setFrame(&view, QRectF(0, 0, 750, 490));
    view.show();
    for (int r = 0; r < runs * 4; ++r) {
        const QPixmap pm = picture(750, 490, r + 3);
        QElapsedTimer t;
        t.start();
        view.setImage(pm);
        qint64 ns = t.nsecsElapsed();
        cache.waitForJobs(); // the worker's time is not the main thread's; the delivery is
        t.restart();
        QCoreApplication::sendPostedEvents(&cache);
        ns += t.nsecsElapsed();
        mainThread.add(double(ns) / 1e6);
        if (view.blurredImage().isNull())
            ++mainThread.failures;

        const QImage img = pm.toImage();
        t.restart();
        const QImage blurred = ui::BlurCache::blur(img, QSize(750, 490), 20, ui::BlurStyle::Dark);
        worker.add(double(t.nsecsElapsed()) / 1e6);
        if (blurred.isNull())
            ++worker.failures;

        t.restart();
        const QPixmap old = UIImageUtil::blurImageWithBlur(pm, 0.5);
        callingThread.add(double(t.nsecsElapsed()) / 1e6);
        if (old.isNull())
            ++callingThread.failures;
    }
    mainThread.print("750x490 blur, main thread (BlurView)");
    worker.print("750x490 blur, worker thread (BlurCache::blur)");
    callingThread.print("750x490 blur, app helper on calling thread");

    bench::Goals goals;
    goals.runs("pan, pan recogniser", recogniser.failures, runs);
    goals.runs("pan, widget's own handler", plain.failures, runs);
    goals.runs("750x490 blur, main thread (BlurView)", mainThread.failures, runs * 4);
    goals.runs("750x490 blur, worker thread", worker.failures, runs * 4);
    goals.runs("750x490 blur, app helper", callingThread.failures, runs * 4);
    bench::uptime();
    return goals.finish();
}
