/*
 * Brings the shared picture loader to a known state for tests, either emptied or with its pictures
 * delivered, by waiting in the event loop until nothing is pending.
 */
#include "PictureCache.h"

#include "NetworkWait.h"

#include "platform/image/ImageLoader.h"
#include "platform/ui/views/BlurCache.h"

#include <QCoreApplication>
#include <QObject>
#include <QTest>

bool zorvtest::emptySharedPictureCache(int timeoutMs) {
    ImageLoader &loader = ImageLoader::shared();
    // A picture is handed out after its file's write was queued.
    const bool loaded = QTest::qWaitFor([&] { return loader.pendingCount() == 0; }, timeoutMs);
    // Queued writes must land before the disk is cleared, or a late one would put a file back.
    loader.waitForDiskWrites();
    QCoreApplication::processEvents();
    loader.clearMemory();
    QObject context;
    bool cleared = false;
    loader.clearDisk(&context, [&cleared](bool) { cleared = true; });
    // The wait stands before `loaded` so that it runs even when loading timed out.
    return QTest::qWaitFor([&] { return cleared; }, timeoutMs) && loaded;
}

bool zorvtest::picturesArrived(int timeoutMs) {
    ImageLoader &loader = ImageLoader::shared();
    // Replies come first, since handling one may ask the loader for more pictures.
    const bool replied = repliesHandled(timeoutMs);
    const bool loaded = QTest::qWaitFor([&] { return loader.pendingCount() == 0; }, timeoutMs);
    ui::BlurCache::shared().waitForJobs();
    QCoreApplication::processEvents();
    return replied && loaded;
}
