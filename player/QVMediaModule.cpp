/*
 * Loads the media library once, on a worker thread, and hands the QVMedia it registers to callers
 * waiting on the main thread. The state goes from Idle through Loading to Done, and a failed load
 * also ends in Done, with no media, and is not tried again. Callbacks queue in waiters() until
 * runWaiters is posted back to the main thread.
 */
#include "player/QVMediaModule.h"

#include "app/util/ZVLogging.h"
#include "platform/foundation/DelayedCalls.h"

#include <QCoreApplication>
#include <QLibrary>
#include <QPointer>
#include <QThread>

#include <atomic>
#include <vector>

namespace {

enum class LoadState { Idle, Loading, Done };

// A static inside a function exists from its first use, so registerMedia works even while other
// static data is being initialised.
std::atomic<QVMedia *> &registeredMedia() {
    static std::atomic<QVMedia *> media{nullptr};
    return media;
}

std::atomic<LoadState> &loadState() {
    static std::atomic<LoadState> state{LoadState::Idle};
    return state;
}

struct Waiter {
    QPointer<QObject> context;
    std::function<void(QVMedia *)> ready;
};

// Main thread only.
std::vector<Waiter> &waiters() {
    static std::vector<Waiter> list;
    return list;
}

void runWaiters() {
    std::vector<Waiter> list;
    // Taking the list out first lets a callback call whenLoaded again without changing the vector
    // being walked.
    list.swap(waiters());
    for (Waiter &w : list) {
        if (w.context)
            w.ready(registeredMedia().load());
    }
}

void loadOnWorker() {
    const QString path = QVMediaModule::modulePath();
    QThread *worker = QThread::create([path] {
        QLibrary module(path);
        // A symbol the program lacks fails the load here rather than the first call into it;
        // the module stays loaded for the rest of the process.
        module.setLoadHints(QLibrary::ResolveAllSymbolsHint | QLibrary::PreventUnloadHint);
        if (!module.load())
            qCWarning(lcPlayer, "media module: %s", qPrintable(module.errorString()));
        else if (!registeredMedia().load())
            qCWarning(lcPlayer, "media module: %s registered nothing", qPrintable(module.fileName()));
        loadState() = LoadState::Done;
        DelayedCalls::onMain(QCoreApplication::instance(), runWaiters);
    });
    worker->setObjectName(QStringLiteral("media module loader"));
    QObject::connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    worker->start(QThread::LowPriority);
}

} // namespace

void QVMediaModule::registerMedia(QVMedia *media) {
    // Stored before the state, so whoever reads Done also finds the media.
    registeredMedia() = media;
    loadState() = LoadState::Done;
}

QString QVMediaModule::modulePath() {
    return QCoreApplication::applicationDirPath() + QStringLiteral("/zorvmedia.so");
}

void QVMediaModule::preload() {
    LoadState expected = LoadState::Idle;
    if (loadState().compare_exchange_strong(expected, LoadState::Loading))
        loadOnWorker();
}

QVMedia *QVMediaModule::media() {
    return registeredMedia().load();
}

bool QVMediaModule::loadFailed() {
    return loadState() == LoadState::Done && !registeredMedia().load();
}

void QVMediaModule::whenLoaded(QObject *context, std::function<void(QVMedia *)> ready) {
    // Done is set before the posted runWaiters gets its turn; a caller arriving in between joins
    // the queue, behind those who asked earlier.
    if (loadState() == LoadState::Done && waiters().empty()) {
        ready(registeredMedia().load());
        return;
    }
    waiters().push_back({context, std::move(ready)});
    preload();
}
