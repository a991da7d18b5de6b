/*
 * Delays work until a window is exposed, either by posting it at once or by watching the native
 * window's events.
 */
#include "app/util/AfterFirstFrame.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace {

class FirstExposure : public QObject {
public:
    FirstExposure(QObject *parent, std::function<void()> work) : QObject(parent), m_work(std::move(work)) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        auto *window = qobject_cast<QWindow *>(watched);
        if (event->type() == QEvent::Expose && window && window->isExposed()) {
            // Expose events come again whenever the window is uncovered; removing the filter first
            // keeps the work to one run.
            window->removeEventFilter(this);
            // The zero timer lets the current event finish first. With this object as context, the
            // work is dropped if the window is destroyed before then.
            QTimer::singleShot(0, this, [this] {
                m_work();
                deleteLater();
            });
        }
        // Watches only; the window still gets the event.
        return false;
    }

private:
    std::function<void()> m_work;
};

} // namespace

void afterFirstFrame(QWidget *window, std::function<void()> work) {
    window->winId(); // the native window whose exposure is watched; made now or at its show anyway
    QWindow *handle = window->windowHandle();
    if (!handle)
        return;
    if (handle->isExposed()) // on screen already
        QTimer::singleShot(0, window, std::move(work));
    else
        handle->installEventFilter(new FirstExposure(window, std::move(work)));
}
