#include "platform/image/ImageLoader.h"

#include "platform/foundation/FileUtil.h"
#include "platform/foundation/SerialQueue.h"
#include "platform/ui/ImageView.h"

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

#include <algorithm>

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

} // namespace

ImageLoader &ImageLoader::shared() {
    static auto *loader = new ImageLoader(QStandardPaths::writableLocation(QStandardPaths::CacheLocation) +
                                          QStringLiteral("/images"));
    return *loader;
}

ImageLoader::ImageLoader(const QString &diskDirectory, QObject *parent)
    : QObject(parent), m_dir(diskDirectory), m_network(new QNetworkAccessManager(this)),
      m_decoders(std::make_unique<QThreadPool>()), m_diskWriter(std::make_unique<SerialQueue>("image-disk")) {
    m_memory.setMaxCost(50LL * 1024 * 1024);
    m_decoders->setMaxThreadCount(2);
    m_network->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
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

void ImageLoader::loadImage(const QUrl &url, QObject *context, Completion done) {
    if (!isLoadableUrl(url)) {
        QPointer<QObject> guard(context);
        QMetaObject::invokeMethod(
            this,
            [guard, done] {
                if (guard && done)
                    done(QPixmap());
            },
            Qt::QueuedConnection);
        return;
    }
    const QString key = keyFor(url);
    if (const QPixmap *pm = m_memory.object(key)) {
        if (done)
            done(*pm);
        return;
    }
    const bool started = m_pending.contains(key);
    m_pending[key].waiters.push_back({context, std::move(done)});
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
                } else {
                    self->m_downloadQueue.emplace_back(key, url);
                    self->pumpDownloads();
                }
            },
            Qt::QueuedConnection);
    });
}

void ImageLoader::pumpDownloads() {
    while (m_downloading < kMaxParallelDownloads && !m_downloadQueue.empty()) {
        auto [key, url] = m_downloadQueue.front();
        m_downloadQueue.pop_front();
        startDownload(key, url);
    }
}

void ImageLoader::startDownload(const QString &key, const QUrl &url) {
    ++m_downloading;
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    QNetworkReply *reply = m_network->get(request);
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64 total) {
        if (received > kMaxDownloadBytes || total > kMaxDownloadBytes)
            reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply, key] {
        reply->deleteLater();
        --m_downloading;
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const bool ok = reply->error() == QNetworkReply::NoError && status >= 200 && status < 300;
        const QByteArray bytes = ok ? reply->readAll() : QByteArray();
        pumpDownloads();
        if (bytes.isEmpty()) {
            decoded(key, QImage());
            return;
        }
        QPointer<ImageLoader> self(this);
        const QString path = pathFor(key);
        const QString dir = m_dir;
        m_decoders->start([self, key, bytes, path, dir] {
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
                        self->decoded(key, image);
                },
                Qt::QueuedConnection);
        });
    });
}

void ImageLoader::decoded(const QString &key, const QImage &image) {
    QPixmap pm;
    if (!image.isNull()) {
        ++m_decodes;
        pm = QPixmap::fromImage(image);
        const qint64 cost = costOf(pm);
        if (cost <= m_memory.maxCost())
            m_memory.insert(key, new QPixmap(pm), cost);
    }
    Pending pending = m_pending.take(key);
    for (Waiter &w : pending.waiters)
        if (w.context && w.done)
            w.done(pm);
}

void ImageLoader::trimDisk() {
    const QString dir = m_dir;
    const qint64 budget = m_diskBudget;
    m_diskWriter->async([dir, budget] {
        QFileInfoList files = QDir(dir).entryInfoList(QDir::Files, QDir::Time | QDir::Reversed);
        qint64 total = 0;
        for (const QFileInfo &f : files)
            total += f.size();
        // Oldest first (sorted by modification time, reversed).
        for (const QFileInfo &f : files) {
            if (total <= budget)
                break;
            total -= f.size();
            QFile::remove(f.absoluteFilePath());
        }
    });
}
