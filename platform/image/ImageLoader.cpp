#include "platform/image/ImageLoader.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/ConnectionRhythms.h"
#include "platform/foundation/FileUtil.h"
#include "platform/foundation/SerialQueue.h"
#include "platform/net/BoundedReply.h"
#include "platform/ui/views/ImageView.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QStandardPaths>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

const char *const kViewUrlProp = "_imageLoaderUrl";
// Pictures larger than this on a side are refused: a list never needs them, and a hostile file could
// otherwise ask for gigabytes.
const int kMaxSide = 8192;

QImage decode(const QByteArray &bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    if (size.isValid() && (size.width() > kMaxSide || size.height() > kMaxSide))
        return {};
    return reader.read();
}

qint64 costOf(const QPixmap &pm) {
    return qint64(pm.width()) * pm.height() * 4;
}

// "No picture", in a later turn of the event loop (as a load answers), unless the context dies.
void answerLater(QObject *loader, QObject *context, ImageLoader::Completion done) {
    QPointer<QObject> guard(context);
    QMetaObject::invokeMethod(
        loader,
        [guard, done = std::move(done)] {
            if (guard && done)
                done(QPixmap());
        },
        Qt::QueuedConnection);
}

// Whether the network layer sends both over the same connections.
bool sameHost(const QUrl &a, const QUrl &b) {
    const auto port = [](const QUrl &url) {
        return url.port(url.scheme() == QLatin1String("https") ? 443 : 80);
    };
    return a.scheme() == b.scheme() && a.host() == b.host() && port(a) == port(b);
}

qint64 secondsToNs(double seconds) {
    return qint64(seconds * 1e9);
}

} // namespace

ImageLoader &ImageLoader::shared() {
    static auto *loader = [] {
        auto *made = new ImageLoader(QStandardPaths::writableLocation(QStandardPaths::CacheLocation) +
                                     QStringLiteral("/images"));
        // The shared loader lives to the end; its decoders must not still be reading a picture (through
        // the image plug-ins) while the application and its libraries are torn down around them.
        qAddPostRoutine([] {
            ImageLoader &shared = ImageLoader::shared();
            shared.m_decoders->clear();
            shared.m_decoders->waitForDone();
            shared.m_diskWriter->waitUntilIdle();
        });
        return made;
    }();
    return *loader;
}

ImageLoader::ImageLoader(const QString &diskDirectory, QObject *parent)
    : QObject(parent), m_dir(diskDirectory), m_network(new QNetworkAccessManager(this)),
      m_decoders(std::make_unique<QThreadPool>()), m_diskWriter(std::make_unique<SerialQueue>("image-disk")) {
    m_memory.setMaxCost(50LL * 1024 * 1024);
    m_decoders->setMaxThreadCount(2);
    m_network->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    // The downloaded pictures are the user's own: what an earlier build left open to others is
    // closed (new folders and files are made closed).
    m_diskWriter->async([dir = m_dir] { FileUtil::makeTreeOwnerOnly(dir); });
}

ImageLoader::~ImageLoader() {
    m_decoders->waitForDone();
    m_diskWriter.reset(); // finishes queued writes
}

bool ImageLoader::isLoadableUrl(const QUrl &url) {
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() &&
           (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

QString ImageLoader::keyFor(const QUrl &url) {
    return QString::fromLatin1(QCryptographicHash::hash(url.toEncoded(), QCryptographicHash::Sha1).toHex());
}

QString ImageLoader::pathFor(const QString &key) const {
    return m_dir + QLatin1Char('/') + key;
}

QPixmap ImageLoader::cachedImage(const QUrl &url) const {
    const QPixmap *pm = m_memory.object(keyFor(url));
    return pm ? *pm : QPixmap();
}

bool ImageLoader::isOnDisk(const QUrl &url) const {
    return QFile::exists(pathFor(keyFor(url)));
}

void ImageLoader::setMemoryBudget(qint64 bytes) {
    m_memory.setMaxCost(std::max<qint64>(0, bytes));
}

void ImageLoader::setDiskBudget(qint64 bytes) {
    m_diskBudget = std::max<qint64>(0, bytes);
    trimDisk();
}

void ImageLoader::clearMemory() {
    m_memory.clear();
}

void ImageLoader::clearDisk(QObject *context, std::function<void(bool ok)> done) {
    const QString dir = m_dir;
    QPointer<QObject> guard(context);
    m_diskWriter->async([dir, guard, done = std::move(done)] {
        bool ok = true;
        const QFileInfoList files = QDir(dir).entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
        for (const QFileInfo &f : files)
            ok = QFile::remove(f.absoluteFilePath()) && ok;
        if (!done)
            return;
        // The context is only looked at on the main thread.
        QMetaObject::invokeMethod(
            qApp,
            [guard, done, ok] {
                if (guard)
                    done(ok);
            },
            Qt::QueuedConnection);
    });
}

qint64 ImageLoader::diskUsage() const {
    qint64 total = 0;
    const QFileInfoList files = QDir(m_dir).entryInfoList(QDir::Files);
    for (const QFileInfo &f : files)
        total += f.size();
    return total;
}

void ImageLoader::waitForDiskWrites() {
    m_diskWriter->waitUntilIdle();
}

void ImageLoader::setImage(ui::ImageView *view, const QUrl &url, const QPixmap &placeholder,
                           Completion done) {
    if (!view)
        return;
    const QVariant asked = view->property(kViewUrlProp);
    if (asked.isValid() && asked.toUrl() == url) {
        // The same picture again: the download goes on, only the earlier request's callback goes.
        auto it = m_pending.find(keyFor(url));
        if (it != m_pending.end())
            std::erase_if(it->waiters, [view](const Waiter &w) { return w.context == view; });
    } else {
        cancelImage(view);
    }
    view->setProperty(kViewUrlProp, url);
    view->setImage(placeholder);
    QPointer<ui::ImageView> guard(view);
    loadImage(url, view, [guard, url, done](const QPixmap &pm) {
        if (!guard || guard->property(kViewUrlProp).toUrl() != url)
            return; // the view asked for something else meanwhile
        if (!pm.isNull())
            guard->setImage(pm);
        if (done)
            done(pm);
    });
}

void ImageLoader::cancelImage(ui::ImageView *view) {
    if (!view)
        return;
    const QVariant asked = view->property(kViewUrlProp);
    view->setProperty(kViewUrlProp, QVariant());
    if (asked.isValid())
        dropWaiters(keyFor(asked.toUrl()), view);
}

void ImageLoader::dropWaiters(const QString &key, const QObject *context) {
    auto it = m_pending.find(key);
    if (it == m_pending.end())
        return;
    std::erase_if(it->waiters, [context](const Waiter &w) { return w.context == context || !w.context; });
    if (!it->waiters.empty())
        return;
    // Nobody wants the picture any more. A disk lookup under way finds no waiters when it returns.
    for (auto *queue : {&m_downloadQueue, &m_retryQueue, &m_placeQueue}) {
        auto queued = std::find_if(queue->begin(), queue->end(),
                                   [&key](const Queued &entry) { return entry.key == key; });
        if (queued != queue->end()) {
            queue->erase(queued);
            m_pending.erase(it);
            return;
        }
    }
    const auto transfer = m_transfers.constFind(key);
    if (transfer != m_transfers.cend() && transfer->reply && !transfer->reply->isFinished())
        transfer->reply->abort();
}

void ImageLoader::queryCachedImage(const QUrl &url, QObject *context, Completion done) {
    QPointer<QObject> guard(context);
    const QString key = keyFor(url);
    if (!isLoadableUrl(url) || m_memory.object(key)) {
        const QPixmap pm = isLoadableUrl(url) ? *m_memory.object(key) : QPixmap();
        if (done)
            done(pm);
        return;
    }
    const QString path = pathFor(key);
    QPointer<ImageLoader> self(this);
    m_decoders->start([self, guard, key, path, done] {
        QFile file(path);
        const QImage image = file.open(QIODevice::ReadOnly) ? decode(file.readAll()) : QImage();
        if (!self)
            return;
        QMetaObject::invokeMethod(
            self,
            [self, guard, key, image, done] {
                if (!self)
                    return;
                const QPixmap pm = image.isNull() ? QPixmap() : self->remember(key, image);
                if (guard && done)
                    done(pm);
            },
            Qt::QueuedConnection);
    });
}

void ImageLoader::loadImage(const QUrl &url, QObject *context, Completion done, const QSize &fitWithin) {
    if (!isLoadableUrl(url)) {
        answerLater(this, context, std::move(done));
        return;
    }
    const QString key = keyFor(url);
    const QPixmap *pm = m_memory.object(fittedKey(key, fitWithin));
    if (!pm && !fitWithin.isEmpty()) {
        if (const QPixmap *whole = m_memory.object(key)) {
            const QPixmap made = fitted(key, whole->toImage(), fitWithin);
            if (done)
                done(made);
            return;
        }
    }
    if (pm) {
        if (done)
            done(*pm);
        return;
    }
    const bool started = m_pending.contains(key);
    if (!started && isHeldBack(key)) {
        answerLater(this, context, std::move(done));
        return;
    }
    m_pending[key].waiters.push_back({context, std::move(done), fitWithin});
    if (!started)
        startDiskLookup(key, url);
}

void ImageLoader::prefetch(const QList<QUrl> &urls) {
    for (const QUrl &url : urls)
        loadImage(url, this, {});
}

void ImageLoader::startDiskLookup(const QString &key, const QUrl &url) {
    const QString path = pathFor(key);
    QPointer<ImageLoader> self(this);
    m_decoders->start([self, key, url, path] {
        QFile file(path);
        QImage image;
        bool found = false;
        if (file.open(QIODevice::ReadOnly)) {
            found = true;
            image = decode(file.readAll());
        }
        if (!self)
            return;
        QMetaObject::invokeMethod(
            self,
            [self, key, url, found, image] {
                if (!self)
                    return;
                if (found && !image.isNull()) {
                    // Touch the file so the disk cache drops the least recently used first.
                    const QString p = self->pathFor(key);
                    self->m_diskWriter->async([p] {
                        QFile f(p);
                        if (f.open(QIODevice::ReadWrite))
                            f.setFileTime(QDateTime::currentDateTimeUtc(), QFileDevice::FileModificationTime);
                    });
                    self->decoded(key, image);
                } else if (self->m_pending.value(key).waiters.empty()) {
                    self->m_pending.remove(key); // cancelled while the disk was looked at
                } else {
                    self->enqueueDownload(key, url);
                }
            },
            Qt::QueuedConnection);
    });
}

void ImageLoader::enqueueDownload(const QString &key, const QUrl &url) {
    const bool failedBefore = m_failures.contains(key);
    (failedBefore ? m_retryQueue : m_downloadQueue).push_back({key, url, failedBefore});
    pumpDownloads();
}

int ImageLoader::transfersIn(Stage stage) const {
    return int(std::count_if(m_transfers.cbegin(), m_transfers.cend(),
                             [stage](const Transfer &t) { return t.stage == stage; }));
}

void ImageLoader::pumpDownloads() {
    for (;;) {
        if (!m_placeQueue.empty() && transfersIn(Stage::Placed) < kMaxParallelDownloads) {
            const Queued next = std::move(m_placeQueue.front());
            m_placeQueue.pop_front();
            startDownload(next, Stage::Placed);
            continue;
        }
        // New requests go out while fewer pictures are coming in than there are places: when
        // they are answered, there is a place for most of them.
        if (transfersIn(Stage::Asking) >= kMaxAskingDownloads ||
            transfersIn(Stage::Placed) + transfersIn(Stage::Unplaced) >= kMaxParallelDownloads)
            return;
        const auto retrying = std::count_if(m_transfers.cbegin(), m_transfers.cend(),
                                            [](const Transfer &t) { return t.retrying; });
        std::deque<Queued> *queue = !m_downloadQueue.empty() ? &m_downloadQueue
                                    : !m_retryQueue.empty() && retrying < kMaxRetryingDownloads
                                        ? &m_retryQueue
                                        : nullptr;
        if (!queue)
            return;
        const Queued next = std::move(queue->front());
        queue->pop_front();
        startDownload(next, Stage::Asking);
    }
}

// What a download brought, counted across redirects, and how its request fares.
struct ImageLoader::Headway {
    qint64 received = 0; // of the current answer: a redirect's next answer counts from zero
    qint64 total = 0;
    qint64 inWindow = 0;
    bool wentOut = false; // its connection is being made or its request was sent
    QPointer<QTimer> window;
    bool stalled = false;    // stopped for too little in a window
    bool needsPlace = false; // stopped for bringing too much without a place
};

void ImageLoader::startDownload(const Queued &next, Stage stage) {
    const QString key = next.key;
    QNetworkRequest request(next.url);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    net::ReplyLimits limits;
    limits.maxBytes = kMaxDownloadBytes;
    auto headway = std::make_shared<Headway>();
    QNetworkReply *reply = net::BoundedReply::send(
        *m_network, request, "GET", {}, limits, this,
        [this, key, headway](QNetworkReply *reply, net::BoundedBody body) {
            if (headway->wentOut)
                hostFreed(m_transfers.value(key).url);
            if (headway->needsPlace) {
                const Transfer stopped = m_transfers.take(key);
                if (m_pending.contains(key))
                    m_placeQueue.push_back({key, stopped.url, stopped.retrying});
                return pumpDownloads();
            }
            const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            if (body.cut == net::ReplyCut::None && reply->error() == QNetworkReply::NoError &&
                status >= 200 && status < 300 && body.size > 0)
                return downloaded(key, std::move(body));
            // Stopped because nobody wanted it any more: that says nothing against the address.
            const bool cancelled = !headway->stalled && body.cut == net::ReplyCut::None &&
                                   reply->error() == QNetworkReply::OperationCanceledError;
            fetched(key, QImage(), cancelled ? Fetch::Cancelled : Fetch::Failed);
        });
    m_transfers.insert(key, Transfer{reply, next.url, stage, next.retrying, 0, headway});

    auto *window = new QTimer(reply);
    window->setInterval(kProgressWindowMs);
    headway->window = window;
    const auto wentOut = [window, headway] {
        if (headway->wentOut)
            return;
        headway->wentOut = true;
        window->start(); // the first window counts from here
    };
    connect(reply, &QNetworkReply::socketStartedConnecting, window, wentOut);
    connect(reply, &QNetworkReply::requestSent, window, wentOut);
    // Headers, a redirect or bytes: the address answered.
    const auto answer = [this, key, reply, wentOut] {
        wentOut();
        answered(key, reply);
    };
    connect(reply, &QNetworkReply::metaDataChanged, this, answer);
    connect(reply, &QNetworkReply::redirected, this, answer);
    connect(
        reply, &QNetworkReply::downloadProgress, this, [this, key, reply, headway](qint64 received, qint64) {
            const qint64 brought = received >= headway->received ? received - headway->received : received;
            headway->received = received;
            headway->total += brought;
            headway->inWindow += brought;
            if (brought > 0)
                progressed(key, reply);
        });
    connect(window, &QTimer::timeout, this, [this, key, reply] { windowEnded(key, reply); });
    window->start();
}

ImageLoader::Transfer *ImageLoader::transferOf(const QString &key, const QNetworkReply *reply) {
    const auto it = m_transfers.find(key);
    return it != m_transfers.end() && it->reply == reply && !reply->isFinished() ? &*it : nullptr;
}

void ImageLoader::answered(const QString &key, QNetworkReply *reply) {
    Transfer *transfer = transferOf(key, reply);
    if (!transfer || transfer->stage != Stage::Asking)
        return;
    if (transfersIn(Stage::Placed) < kMaxParallelDownloads) {
        transfer->stage = Stage::Placed;
    } else {
        transfer->stage = Stage::Unplaced;
        transfer->unplacedSince = ++m_unplacedSerial;
    }
    pumpDownloads();
}

void ImageLoader::progressed(const QString &key, QNetworkReply *reply) {
    answered(key, reply); // bytes are an answer, whether or not headers were seen first
    Transfer *transfer = transferOf(key, reply);
    if (transfer && transfer->stage == Stage::Unplaced && transfer->headway->total > kMaxBytesWithoutPlace) {
        transfer->headway->needsPlace = true;
        reply->abort(); // finishes it: it is fetched again with a place of its own
    }
}

void ImageLoader::windowEnded(const QString &key, QNetworkReply *reply) {
    Transfer *transfer = transferOf(key, reply);
    if (!transfer)
        return;
    Headway &headway = *transfer->headway;
    if (headway.inWindow >= kMinProgressBytes) {
        headway.inWindow = 0;
        return;
    }
    // A request that has not gone out while others to its host have is waiting for one of
    // the host's connections, which they hold: its own window has not begun.
    const QUrl url = transfer->url;
    const bool hostBusy =
        std::any_of(m_transfers.cbegin(), m_transfers.cend(), [&url, reply](const Transfer &other) {
            return other.reply && other.reply != reply && !other.reply->isFinished() &&
                   other.headway->wentOut && sameHost(other.url, url);
        });
    if (!headway.wentOut && hostBusy)
        return;
    headway.stalled = true;
    reply->abort(); // finishes it: what it held goes to the next picture
}

void ImageLoader::hostFreed(const QUrl &url) {
    // The next request waiting for a connection of the host gets this one: its window begins
    // when it goes out, not at a tick that comes just before.
    for (const Transfer &t : std::as_const(m_transfers))
        if (!t.headway->wentOut && t.headway->window && sameHost(t.url, url))
            t.headway->window->start();
}

void ImageLoader::downloaded(const QString &key, net::BoundedBody body) {
    QPointer<ImageLoader> self(this);
    const QString path = pathFor(key);
    const QString dir = m_dir;
    m_decoders->start([self, key, body = std::move(body), path, dir]() mutable {
        const QByteArray bytes = std::move(body).joined();
        const QImage image = decode(bytes);
        if (!self)
            return;
        if (!image.isNull()) {
            // Only files that decode are kept.
            self->m_diskWriter->async([self, bytes, path, dir] {
                if (FileUtil::ensurePrivateDir(dir))
                    FileUtil::writeFileAtomically(path, bytes);
                if (self)
                    QMetaObject::invokeMethod(
                        self,
                        [self] {
                            if (self)
                                self->trimDisk();
                        },
                        Qt::QueuedConnection);
            });
        }
        QMetaObject::invokeMethod(
            self,
            [self, key, image] {
                if (self)
                    self->fetched(key, image, image.isNull() ? Fetch::Failed : Fetch::Succeeded);
            },
            Qt::QueuedConnection);
    });
}

void ImageLoader::fetched(const QString &key, const QImage &image, Fetch outcome) {
    const Transfer done = m_transfers.take(key);
    if (done.stage == Stage::Placed) {
        // The place goes to the first answered of those without one: so there are none while a
        // place is free.
        Transfer *next = nullptr;
        for (Transfer &t : m_transfers)
            if (t.stage == Stage::Unplaced && (!next || t.unplacedSince < next->unplacedSince))
                next = &t;
        if (next)
            next->stage = Stage::Placed;
    }
    if (outcome == Fetch::Failed)
        rememberFailure(key);
    else if (outcome == Fetch::Succeeded)
        m_failures.remove(key);
    decoded(key, image);
    pumpDownloads();
}

bool ImageLoader::isHeldBack(const QString &key) const {
    const auto it = m_failures.constFind(key);
    return it != m_failures.cend() && Clock::monotonicNs() < it->retryAtNs;
}

double ImageLoader::retryDelay(const QUrl &url) const {
    const auto it = m_failures.constFind(keyFor(url));
    if (it == m_failures.cend())
        return 0;
    return std::max<qint64>(0, it->retryAtNs - Clock::monotonicNs()) / 1e9;
}

void ImageLoader::rememberFailure(const QString &key) {
    const qint64 now = Clock::monotonicNs();
    if (!m_failures.contains(key) && m_failures.size() >= kMaxRememberedFailures) {
        // Those free to be fetched again go first; when every one is still held back, any one.
        for (auto it = m_failures.begin(); it != m_failures.end();)
            it = it->retryAtNs <= now ? m_failures.erase(it) : std::next(it);
        if (m_failures.size() >= kMaxRememberedFailures)
            m_failures.erase(m_failures.begin());
    }
    Failure &failure = m_failures[key];
    failure.count = std::min(failure.count + 1, 30);
    failure.retryAtNs =
        now + secondsToNs(connection_rhythms::of(Connection::Pictures).spacing(failure.count));
}

QPixmap ImageLoader::remember(const QString &key, const QImage &image) {
    ++m_decodes;
    return keep(key, QPixmap::fromImage(image));
}

QPixmap ImageLoader::keep(const QString &memoryKey, const QPixmap &pm) {
    const qint64 cost = costOf(pm);
    if (cost <= m_memory.maxCost())
        m_memory.insert(memoryKey, new QPixmap(pm), cost);
    return pm;
}

QPixmap ImageLoader::fitted(const QString &key, const QImage &image, const QSize &fitWithin) {
    // The size a view showing the picture whole in `fitWithin` scales it to, and the same scaling.
    const QSize size = QSizeF(image.size()).scaled(QSizeF(fitWithin), Qt::KeepAspectRatio).toSize();
    if (size.isEmpty() || size.width() >= image.width() || size.height() >= image.height())
        return keep(key, QPixmap::fromImage(image));
    const QString memoryKey = fittedKey(key, fitWithin);
    if (const QPixmap *pm = m_memory.object(memoryKey))
        return *pm;
    return keep(memoryKey,
                QPixmap::fromImage(image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
}

QString ImageLoader::fittedKey(const QString &key, const QSize &fitWithin) {
    return fitWithin.isEmpty()
               ? key
               : QStringLiteral("%1@%2x%3").arg(key).arg(fitWithin.width()).arg(fitWithin.height());
}

void ImageLoader::decoded(const QString &key, const QImage &image) {
    Pending pending = m_pending.take(key);
    // Kept whole unless every request asked for it at a size.
    const bool wantedWhole =
        pending.waiters.empty() || std::any_of(pending.waiters.cbegin(), pending.waiters.cend(),
                                               [](const Waiter &w) { return w.fitWithin.isEmpty(); });
    QPixmap whole;
    if (!image.isNull() && wantedWhole)
        whole = remember(key, image);
    else if (!image.isNull())
        ++m_decodes;
    for (Waiter &w : pending.waiters)
        if (w.context && w.done)
            w.done(image.isNull() || w.fitWithin.isEmpty() ? whole : fitted(key, image, w.fitWithin));
}

void ImageLoader::trimDisk() {
    const QString dir = m_dir;
    const qint64 budget = m_diskBudget;
    m_diskWriter->async([dir, budget] {
        // The files' times as the file system keeps them: QDir's sort by time converts every
        // time it compares to local time, and that read the time zone file again each time.
        struct Entry {
            qint64 modified_ns;
            qint64 size;
            QByteArray path;
        };
        std::vector<Entry> files;
        qint64 total = 0;
        for (const QString &name : QDir(dir).entryList(QDir::Files, QDir::Unsorted)) {
            const QByteArray path = QFile::encodeName(dir + QLatin1Char('/') + name);
            struct stat info {};
            if (::stat(path.constData(), &info) != 0)
                continue;
            files.push_back(
                {qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec, info.st_size, path});
            total += info.st_size;
        }
        if (total <= budget)
            return;
        std::sort(files.begin(), files.end(),
                  [](const Entry &a, const Entry &b) { return a.modified_ns < b.modified_ns; });
        for (const Entry &f : files) { // oldest first
            if (total <= budget)
                break;
            total -= f.size;
            ::unlink(f.path.constData());
        }
    });
}
