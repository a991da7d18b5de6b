/*
 * Answers whether a window's buffer may be written to directly, and keeps the counts of draws and
 * of refusals. Two answers hold for the whole process and are worked out at the first question;
 * the checks on the window itself run at each call of `admits`. A refusal goes through `fellBack`,
 * which counts its reason and returns false. The counts sit in one block, in the program's memory
 * or in a file mapped into it, and the two worker counts in it are reached atomically because
 * other threads add to them.
 */
#include "platform/ui/views/StraightDrawing.h"

#include <QBackingStore>
#include <QGuiApplication>
#include <QPaintDevice>
#include <QWidget>
#include <QWindow>

#include <atomic>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace ui {

namespace {

StraightDrawing::Counts *countsInFile() {
    const QByteArray path = qgetenv("ZORV_DRAWING_COUNTS");
    if (path.isEmpty())
        return nullptr;
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return nullptr;
    // Stays MAP_FAILED when the file cannot be sized, so the one test at the end covers both
    // failures.
    void *at = MAP_FAILED;
    // The file was just emptied, and touching a mapped page past a file's end kills the process,
    // so it is grown to the size of the block first.
    if (::ftruncate(fd, sizeof(StraightDrawing::Counts)) == 0)
        at = ::mmap(nullptr, sizeof(StraightDrawing::Counts), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    ::close(fd);
    return at == MAP_FAILED ? nullptr : static_cast<StraightDrawing::Counts *>(at);
}

StraightDrawing::Counts &theCounts() {
    static StraightDrawing::Counts inMemory{};
    // Set up once, by whichever thread counts first; the language makes other threads wait for it.
    static StraightDrawing::Counts *counts = [] {
        StraightDrawing::Counts *c = countsInFile();
        if (!c)
            c = &inMemory;
        *c = StraightDrawing::Counts{};
        // Set after the block is zeroed, since that clears this field too.
        c->magic = StraightDrawing::kCountsMagic;
        return c;
    }();
    return *counts;
}

} // namespace

namespace {

bool switchedOff() {
    static const bool off = [] {
        const QByteArray value = qgetenv("ZORV_DRAW_THROUGH_QT");
        // Unset, empty and "0" leave the straight drawing on; another value, such as "1", turns it
        // off.
        return !value.isEmpty() && value != "0";
    }();
    return off;
}

// Where Qt's window buffer is a plain picture in the program's memory that it sends to the screen
// as asked (X11; offscreen, which tests run on).
bool knownPlatform() {
    static const bool known = [] {
        // The answer is kept, so the first question must come after the QGuiApplication has been
        // made.
        const QString platform = QGuiApplication::platformName();
        return platform == QLatin1String("xcb") || platform == QLatin1String("offscreen");
    }();
    return known;
}

} // namespace

bool StraightDrawing::isOn() {
    return !switchedOff() && knownPlatform();
}

// `top` must not be null. The first check that fails returns, so a refusal counts one reason.
bool StraightDrawing::admits(const QWidget *top) {
    if (switchedOff())
        return fellBack(Fallback::SwitchedOff);
    if (!knownPlatform())
        return fellBack(Fallback::Unsupported);
    const QWindow *window = top->windowHandle();
    QBackingStore *store = top->backingStore();
    if (!window || !store)
        return fellBack(Fallback::NotShown);
    const QPaintDevice *device = store->paintDevice();
    if (window->surfaceType() != QSurface::RasterSurface || !device || device->devType() != QInternal::Image)
        return fellBack(Fallback::Unsupported);
    return true;
}

const char *StraightDrawing::name(Fallback why) {
    switch (why) {
    case Fallback::SwitchedOff:
        return "switched off";
    case Fallback::Unsupported:
        return "unsupported";
    case Fallback::NotShown:
        return "not shown";
    case Fallback::NotPaintedHere:
        return "not painted here";
    case Fallback::CoverMoving:
        return "cover moving";
    case Fallback::Covered:
        return "covered";
    case Fallback::Affected:
        return "affected";
    case Fallback::PictureUnder:
        return "picture under";
    case Fallback::NothingKept:
        return "nothing kept";
    case Fallback::Count:
        break;
    }
    return "?";
}

void StraightDrawing::countDrawn(bool unwaited) {
    // Plain additions, unlike the worker counts: calls from several threads at once could lose
    // some.
    Counts &c = theCounts();
    ++c.drawn;
    c.unwaited += unwaited ? 1 : 0;
}

void StraightDrawing::countCopied() {
    ++theCounts().copied;
}

void StraightDrawing::countPutByWorker() {
    std::atomic_ref<qint64>(theCounts().putByWorker).fetch_add(1, std::memory_order_relaxed);
}

qint64 StraightDrawing::putByWorker() {
    return std::atomic_ref<qint64>(theCounts().putByWorker).load(std::memory_order_relaxed);
}

void StraightDrawing::countPictureByWorker() {
    std::atomic_ref<qint64>(theCounts().picturesByWorker).fetch_add(1, std::memory_order_relaxed);
}

qint64 StraightDrawing::picturesByWorker() {
    return std::atomic_ref<qint64>(theCounts().picturesByWorker).load(std::memory_order_relaxed);
}

bool StraightDrawing::fellBack(Fallback why) {
    // `why` must be a real reason: `Count` as an index lies one past the array.
    ++theCounts().fallbacks[int(why)];
    return false;
}

const StraightDrawing::Counts &StraightDrawing::counts() {
    return theCounts();
}

} // namespace ui
