#pragma once

#include "platform/net/BoundedReply.h"

#include <QCache>
#include <QHash>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QUrl>

#include <deque>
#include <functional>
#include <memory>

class QNetworkAccessManager;
class QNetworkReply;
class SerialQueue;
class QThreadPool;

namespace ui {
class ImageView;
}

// Pictures from web addresses for every list: a memory cache (decoded pictures, bounded in bytes), a
// disk cache (the downloaded files, bounded in bytes, oldest used first out), prefetching, and one
// download per address however many views ask for it. Only http and https addresses load. Reading
// files and decoding run on worker threads; the main thread only hands out finished pictures.
//
// What pictures on their way hold is bounded together, not only each on its own. A request that
// has had no answer yet (no headers, no bytes) holds no bytes: up to kMaxAskingDownloads wait for
// theirs beside the pictures coming in, and new ones go out while fewer than
// kMaxParallelDownloads pictures are coming in, so addresses that never answer hold the others
// up neither at their start nor after. Once answered, a picture takes one of
// kMaxParallelDownloads places until it is decoded, and takes at most kMaxDownloadBytes. One
// answered while every place is taken goes on without a place as long as it brings no more
// than kMaxBytesWithoutPlace, and takes the next place that frees; past that it stops and is
// fetched again later with a place kept for it from its start. A download that brings fewer
// than kMinProgressBytes in a window of kProgressWindowMs (the first one counted from when its
// request goes out, not while it waits for a connection to its host that others hold) is
// given up, so silent or dripping addresses let go of what they hold within a few seconds. An
// address that failed (no answer, no headway, an error status, a reply too large or too slow,
// bytes that are no picture) is not fetched again for a while, however many views ask: the
// pictures' spacing of the connections' table after its n-th failure in a row (growing up to
// minutes); meanwhile it is answered with no picture at once. When it may be
// fetched again it waits behind addresses that have not failed, and at most
// kMaxRetryingDownloads such addresses are on their way at once.
class ImageLoader : public QObject {
    Q_OBJECT
public:
    // image is null when nothing could be loaded.
    using Completion = std::function<void(const QPixmap &image)>;

    static ImageLoader &shared();
    // A loader with its own caches, for tests and benchmarks.
    explicit ImageLoader(const QString &diskDirectory, QObject *parent = nullptr);
    ~ImageLoader() override;

    // Shows the placeholder at once, then the picture when it arrives. A later call for the same view
    // replaces this one: a late picture never overwrites a newer request. `done` runs once, when the
    // load for this view ends (not when it is replaced), with the picture or a null one.
    void setImage(ui::ImageView *view, const QUrl &url, const QPixmap &placeholder = {},
                  Completion done = {});
    // Forgets what the view asked for: its picture never arrives and its `done` never runs. A
    // download nobody else waits for is dropped (or stopped, when it is under way). Reused cells
    // call this, or setImage() with the new record's address, which does it first.
    void cancelImage(ui::ImageView *view);
    // Loads a picture; `done` runs on the main thread (at once for a picture in memory), unless the
    // context dies first. With `fitWithin` (device pixels), for a view that shows it whole at that
    // size: the picture comes scaled down to fit it (its aspect kept, never enlarged), as the view
    // would scale it, and only that copy is kept in memory, not the whole one.
    void loadImage(const QUrl &url, QObject *context, Completion done, const QSize &fitWithin = {});
    // Downloads into the caches ahead of need.
    void prefetch(const QList<QUrl> &urls);

    QPixmap cachedImage(const QUrl &url) const; // memory only
    // Looks in memory and then on disk, never on the network; `done` runs on the main thread (at once
    // for a picture in memory) with the picture or a null one, unless the context dies first.
    void queryCachedImage(const QUrl &url, QObject *context, Completion done);
    bool isOnDisk(const QUrl &url) const;

    void setMemoryBudget(qint64 bytes);
    qint64 memoryBudget() const { return m_memory.maxCost(); }
    void setDiskBudget(qint64 bytes);
    qint64 diskBudget() const { return m_diskBudget; }
    qint64 diskUsage() const; // bytes in the disk cache now; walks the folder, callable from any thread
    void clearMemory();
    // Empties the disk cache on the disk writer's thread (after the writes queued before it);
    // `done` runs on the main thread with false when a file could not be removed, unless the
    // context dies first.
    void clearDisk(QObject *context, std::function<void(bool ok)> done = {});
    QString diskDirectory() const { return m_dir; }

    // How many pictures were decoded so far (for tests and benchmarks).
    int decodeCount() const { return m_decodes; }
    // How many pictures were asked for and are not handed out yet: looked for on disk, waiting
    // to download, downloading or decoding (tests).
    int pendingCount() const { return int(m_pending.size()); }
    // Waits until the disk writer has finished its queued work (tests).
    void waitForDiskWrites();

    // Seconds until the address may be fetched again after failing; 0 when nothing holds it back.
    double retryDelay(const QUrl &url) const;

    static bool isLoadableUrl(const QUrl &url);
    // Together 16 MiB at most in the places; no picture a list shows comes near the limit of one.
    static constexpr qint64 kMaxDownloadBytes = 4 * 1024 * 1024;
    static constexpr int kMaxParallelDownloads = 4;
    // Requests still waiting for their answer cost a socket each, no bytes. Eight is more than
    // the six connections the network layer opens to one host, so silent addresses of one host
    // cannot keep another host's pictures from starting, and with the four places no more than
    // twelve requests are out at once.
    static constexpr int kMaxAskingDownloads = 8;
    // No more than the network layer may buffer of any reply: covers, avatars and icons come in
    // well under it, so they pass pictures that hold the places. A picture without a place stops
    // as soon as it passes this, and at most eight are without one.
    static constexpr qint64 kMaxBytesWithoutPlace = 256 * 1024;
    // A picture host that is up starts answering within a second or two, even over a slow mobile
    // link (connection and encryption included): four seconds is twice that. At 1 KiB a second
    // a list's cover (20 to 30 KiB) just makes the 30 s deadline; a download slower than that
    // would keep its place until the deadline and fail all the same.
    static constexpr int kProgressWindowMs = 4000;
    static constexpr qint64 kMinProgressBytes = 4 * 1024;
    static constexpr int kMaxRetryingDownloads = kMaxParallelDownloads / 2;
    // Failed addresses remembered at most; past it, those free to be fetched again go first.
    static constexpr int kMaxRememberedFailures = 256;

private:
    struct Waiter {
        QPointer<QObject> context;
        Completion done;
        QSize fitWithin; // empty: the whole picture
    };
    struct Pending {
        std::vector<Waiter> waiters;
    };
    struct Failure {
        int count = 0;
        qint64 retryAtNs = 0; // on the monotonic clock
    };
    enum class Fetch { Succeeded, Failed, Cancelled };
    struct Queued {
        QString key;
        QUrl url;
        bool retrying = false; // it failed before
    };
    // Waiting for its answer, answered and holding a place, or answered while every place was
    // taken.
    enum class Stage { Asking, Placed, Unplaced };
    struct Headway;
    // A download from its start until its picture is decoded or it came to nothing.
    struct Transfer {
        QPointer<QNetworkReply> reply; // null or finished once its bytes are in
        QUrl url;
        Stage stage = Stage::Asking;
        bool retrying = false;
        qint64 unplacedSince = 0; // the order in which unplaced ones take the places that free
        std::shared_ptr<Headway> headway;
    };

    static QString keyFor(const QUrl &url);
    QString pathFor(const QString &key) const;
    void startDiskLookup(const QString &key, const QUrl &url);
    void enqueueDownload(const QString &key, const QUrl &url);
    void startDownload(const Queued &next, Stage stage);
    // The transfer `reply` belongs to, while it is coming in.
    Transfer *transferOf(const QString &key, const QNetworkReply *reply);
    void answered(const QString &key, QNetworkReply *reply);
    void progressed(const QString &key, QNetworkReply *reply);
    void windowEnded(const QString &key, QNetworkReply *reply);
    void hostFreed(const QUrl &url);
    void downloaded(const QString &key, net::BoundedBody body);
    // A download's share is given back here, once its picture is decoded or it came to nothing.
    void fetched(const QString &key, const QImage &image, Fetch outcome);
    int transfersIn(Stage stage) const;
    void pumpDownloads();
    void decoded(const QString &key, const QImage &image);
    bool isHeldBack(const QString &key) const;
    void rememberFailure(const QString &key);
    void trimDisk();
    void dropWaiters(const QString &key, const QObject *context);
    QPixmap remember(const QString &key, const QImage &image);
    QPixmap keep(const QString &memoryKey, const QPixmap &pm);
    // The picture scaled down to fit `fitWithin`, kept in memory under a key of its own (the whole
    // picture, under its own key, when it fits already).
    QPixmap fitted(const QString &key, const QImage &image, const QSize &fitWithin);
    static QString fittedKey(const QString &key, const QSize &fitWithin);

    QString m_dir;
    QCache<QString, QPixmap> m_memory;
    qint64 m_diskBudget = 100LL * 1024 * 1024;
    QHash<QString, Pending> m_pending;
    std::deque<Queued> m_downloadQueue;
    // Addresses that failed before and may be fetched again: they go after m_downloadQueue.
    std::deque<Queued> m_retryQueue;
    // Stopped for bringing too much without a place: they go first, each with a place of its own.
    std::deque<Queued> m_placeQueue;
    QHash<QString, Transfer> m_transfers;
    QHash<QString, Failure> m_failures;
    qint64 m_unplacedSerial = 0;
    int m_decodes = 0;
    QNetworkAccessManager *m_network = nullptr;
    std::unique_ptr<QThreadPool> m_decoders;
    std::unique_ptr<SerialQueue> m_diskWriter;
};
