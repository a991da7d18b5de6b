/*
 * Shows a short message as a coloured bar that slides in from the top of a window and out again;
 * errors and tips differ only in colour. The bar is built at once above the edge, then two delayed
 * calls drive it: one attaches it to a window and slides it in, the other slides it out and
 * deletes it. A list of weak pointers lets the bars still alive be looked up.
 */
#include "app/TipManager.h"

#include "app/util/UIApplication+Util.h"
#include "platform/foundation/DelayedCalls.h"
#include "platform/ui/system/Window.h"
#include "platform/ui/views/Animator.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/View.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>

namespace {

const qreal kBarHeight = 64;
// Room kept free at each end of the bar for a text too wide for it.
const qreal kSideMargin = 10;

// Holds no ownership: an entry turns null when its bar is deleted. It has no lock, so it belongs
// to the main thread.
QList<QPointer<QWidget>> &liveBars() {
    static QList<QPointer<QWidget>> bars;
    return bars;
}

void show(const QString &text, const QColor &color) {
    // Widgets are made on the main thread only; a call from elsewhere hops there first.
    if (QThread::currentThread() != QCoreApplication::instance()->thread()) {
        // The text and colour travel by copy, and the caller returns before the bar exists.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [text, color] { show(text, color); }, Qt::QueuedConnection);
        return;
    }
    const qreal width = ui::Screen::mainScreen().bounds().width();
    auto *bar = new ui::View(QRectF(0, -kBarHeight, width, kBarHeight));
    bar->setObjectName(QStringLiteral("TipManagerBar"));
    bar->setBackgroundColor(color);
    // Keeps a click on the bar from passing on to the window under it.
    bar->setAttribute(Qt::WA_NoMousePropagation);
    auto *label = new ui::Label(text, bar);
    label->setPixelFont(16);
    label->setTextColor(Qt::white);
    label->setAlignment(Qt::AlignCenter);
    label->sizeToFit();
    // A text wider than the bar would be cut mid-glyph at both edges: it ends in an ellipsis instead.
    const qreal room = width - 2 * kSideMargin;
    if (ui::frame(label).width() > room) {
        label->setText(label->fontMetrics().elidedText(text, Qt::ElideRight, int(room)));
        label->sizeToFit();
    }
    ui::setCenter(label, QPointF(width / 2, kBarHeight / 2 + 10));
    // Dropping dead entries at each new bar keeps the list from growing with every message.
    liveBars().removeIf([](const QPointer<QWidget> &b) { return !b; });
    liveBars() << bar;

    DelayedCalls::after(bar, 0.02, [bar] {
        // Looked up when the delay ends, so the bar goes to the window on top then.
        ui::Window *window = UIApplicationUtil::topValideWindow();
        if (!window) {
            bar->deleteLater();
            return;
        }
        ui::addSubview(window, bar);
        ui::setAlpha(bar, 0);
        QRectF shown = ui::frame(bar);
        shown.moveTop(0);
        ui::Animator::animate(0.5, {ui::Change::frameTo(bar, shown), ui::Change::alphaTo(bar, 1)});
    });
    // Counted from the same moment as the first delay: the slide in ends at about 0.52 s, the bar
    // rests until 1.5 s and is gone at about 2 s.
    DelayedCalls::after(bar, 1.5, [bar] {
        QRectF gone = ui::frame(bar);
        gone.moveTop(-kBarHeight);
        ui::Animator::animate(0.5, {ui::Change::frameTo(bar, gone), ui::Change::alphaTo(bar, 0)},
                              [bar = QPointer<QWidget>(bar)](bool) {
                                  // The bar may be deleted during the slide, for instance along
                                  // with its window.
                                  if (!bar)
                                      return;
                                  ui::removeFromSuperview(bar);
                                  bar->deleteLater();
                              });
    });
}

} // namespace

void TipManager::showError(const QString &text) {
    show(text, QColor(230, 51, 51));
}

void TipManager::showTip(const QString &text) {
    show(text, QColor(99, 178, 29));
}

QList<QWidget *> TipManager::bars() {
    QList<QWidget *> list;
    for (const auto &b : liveBars())
        if (b)
            list << b.data();
    return list;
}
