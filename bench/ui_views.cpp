// Gestures and views: what one step of a pan costs from the mouse event to the repainted screen
// (through a pan recogniser, beside a widget that moves the card from its own mouse handler), and
// what a 750 x 490 blur costs the main thread (BlurView, the blur made on a worker) beside the
// app's blur helper run on the calling thread; plus the worker's own time for the blur.
// A small program rather than Google Benchmark, for medians and p95 of alternated runs.
//   bench_ui_views [RUNS]      (default 5 runs of each side, alternated)
#include "app/util/UIImage+Util.h"
#include "platform/ui/BlurView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/View.h"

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

struct Stats {
    std::vector<double> ms;
    int failures = 0;
    void add(double v) { ms.push_back(v); }
    double at(double q) const {
        if (ms.empty())
            return 0;
        std::vector<double> s = ms;
        std::sort(s.begin(), s.end());
        return s[std::min(s.size() - 1, size_t(q * double(s.size() - 1) + 0.5))];
    }
    void print(const char *name) const {
        std::printf("%-44s n=%-5zu median %8.3f ms   p95 %8.3f ms   failures %d\n", name, ms.size(), at(0.5),
                    at(0.95), failures);
    }
};

QPixmap picture(int w, int h, int seed) {
    QPixmap pm(w, h);
    QPainter p(&pm);
    QLinearGradient g(0, 0, w, h);
    g.setColorAt(0, QColor::fromHsv((seed * 47) % 360, 200, 230));
    g.setColorAt(1, QColor::fromHsv((seed * 47 + 150) % 360, 200, 120));
    p.fillRect(pm.rect(), g);
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(w * 0.2, h * 0.2, w * 0.3, h * 0.3));
    return pm;
}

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

// The pointer is at `global`; the widget under the press gets the event in its own coordinates.
void send(QWidget *w, QEvent::Type type, const QPointF &global) {
    QMouseEvent e(type, w->mapFromGlobal(global), global, Qt::LeftButton,
                  type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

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

void uptime() {
    QProcess p;
    p.start(QStringLiteral("uptime"), {});
    p.waitForFinished(2000);
    std::printf("uptime: %s", p.readAllStandardOutput().constData());
}

} // namespace

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    uptime();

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
    uptime();
    return 0;
}
