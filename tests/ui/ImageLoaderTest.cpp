#include "FileModes.h"
#include "TestHttpServer.h"

#include "platform/foundation/ConnectionRhythms.h"
#include "platform/foundation/ManualClock.h"
#include "platform/image/ImageLoader.h"
#include "platform/ui/views/ImageView.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// How long an address that failed n times in a row is held back.
double pictureSpacing(int failures) {
    return connection_rhythms::of(Connection::Pictures).spacing(failures);
}

QByteArray png(int w, int h, QColor color) {
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, "PNG");
    return bytes;
}

// Noise does not compress: the file is about w × h × 4 bytes.
QByteArray noisePng(int w, int h) {
    QImage img(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, QRandomGenerator::global()->generate());
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, "PNG");
    return bytes;
}

struct Loader : ::testing::Test {
    QTemporaryDir dir;
    zorvtest::TestHttpServer server;
    std::unique_ptr<ImageLoader> loader;
    void SetUp() override {
        ASSERT_TRUE(server.start());
        server.setHandler([](const zorvtest::TestHttpServer::Request &r) {
            zorvtest::TestHttpServer::Response resp;
            if (r.path.startsWith(QLatin1String("/img/"))) {
                resp.body = png(20, 10, Qt::red);
                resp.contentType = "image/png";
            } else if (r.path == QLatin1String("/broken")) {
                resp.body = "not a picture";
                resp.contentType = "image/png";
            } else {
                resp.status = 404;
            }
            return resp;
        });
        loader = std::make_unique<ImageLoader>(dir.path() + QStringLiteral("/images"));
    }
    QUrl url(const QString &path) const { return QUrl(server.baseUrl() + path); }
    // A small picture for every address but those under /silent/, which are never answered.
    void answerAllButSilent() {
        server.setHandler([](const zorvtest::TestHttpServer::Request &r) {
            zorvtest::TestHttpServer::Response resp;
            resp.neverAnswer = r.path.startsWith(QLatin1String("/silent/"));
            resp.body = png(20, 10, Qt::red);
            resp.contentType = "image/png";
            return resp;
        });
    }
    qsizetype requestsFor(const QString &pathPrefix) const {
        return std::count_if(server.requests().cbegin(), server.requests().cend(),
                             [&pathPrefix](const auto &r) { return r.path.startsWith(pathPrefix); });
    }

    QPixmap load(const QUrl &u, const QSize &fitWithin = {}) {
        QPixmap got;
        bool done = false;
        QObject context;
        loader->loadImage(
            u, &context,
            [&](const QPixmap &pm) {
                got = pm;
                done = true;
            },
            fitWithin);
        EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, 5000));
        return got;
    }
};

} // namespace

TEST_F(Loader, DownloadsOnceDecodesOnceAndServesFromTheCaches) {
    const QPixmap first = load(url("/img/a.png"));
    ASSERT_FALSE(first.isNull());
    EXPECT_EQ(first.size(), QSize(20, 10));
    EXPECT_EQ(loader->decodeCount(), 1);
    // A second pass over the same list: from memory, no decoding, no request.
    EXPECT_FALSE(load(url("/img/a.png")).isNull());
    EXPECT_EQ(loader->decodeCount(), 1);
    EXPECT_EQ(server.requests().size(), 1);
    // With the memory cleared the disk layer answers, without the network.
    loader->waitForDiskWrites();
    EXPECT_TRUE(loader->isOnDisk(url("/img/a.png")));
    loader->clearMemory();
    EXPECT_FALSE(load(url("/img/a.png")).isNull());
    EXPECT_EQ(server.requests().size(), 1);
}

TEST_F(Loader, ManyViewsOneDownloadAndTheLatestRequestWins) {
    ui::ImageView a, b;
    const QPixmap placeholder = QPixmap::fromImage(QImage(4, 4, QImage::Format_ARGB32));
    loader->setImage(&a, url("/img/one.png"), placeholder);
    loader->setImage(&b, url("/img/one.png"), placeholder);
    EXPECT_EQ(a.image().size(), QSize(4, 4)) << "the placeholder shows at once";
    // b moves on to another picture before the first arrives.
    int bDone = 0;
    loader->setImage(&b, url("/missing"), placeholder, [&](const QPixmap &pm) {
        ++bDone;
        EXPECT_TRUE(pm.isNull());
    });
    EXPECT_TRUE(QTest::qWaitFor([&] { return a.image().size() == QSize(20, 10) && bDone == 1; }, 5000));
    EXPECT_EQ(b.image().size(), QSize(4, 4)) << "the late picture of an old request never shows";
    int oneRequests = 0;
    for (const auto &r : server.requests())
        oneRequests += r.path == QLatin1String("/img/one.png");
    EXPECT_EQ(oneRequests, 1);
}

// A picture asked for at the size a view shows it whole comes as that view would scale it, and only
// that copy is kept in memory; the whole picture is kept as soon as anyone asks for it whole.
TEST_F(Loader, APictureAskedForAtASizeIsKeptOnlyAtThatSize) {
    QImage stripes(40, 16, QImage::Format_RGB32);
    for (int x = 0; x < stripes.width(); ++x)
        for (int y = 0; y < stripes.height(); ++y)
            stripes.setPixelColor(x, y, x % 3 ? QColor(Qt::white) : QColor(20 * (y % 8), 0, 200));
    QByteArray file;
    QBuffer buffer(&file);
    buffer.open(QIODevice::WriteOnly);
    stripes.save(&buffer, "PNG");
    server.setHandler([file](const zorvtest::TestHttpServer::Request &) {
        zorvtest::TestHttpServer::Response resp;
        resp.body = file;
        resp.contentType = "image/png";
        return resp;
    });
    const QImage asShown = QPixmap::fromImage(stripes)
                               .scaled(QSize(20, 8), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                               .toImage();

    // Two views at once, one page 20 x 11 and one 20 x 8: one download, one decoding, each the same
    // picture at 20 x 8, none kept whole.
    QObject views;
    QList<QPixmap> got;
    for (const QSize page : {QSize(20, 11), QSize(20, 8)})
        loader->loadImage(
            url("/a.png"), &views, [&got](const QPixmap &pm) { got << pm; }, page);
    ASSERT_TRUE(QTest::qWaitFor([&] { return got.size() == 2; }, 5000));
    for (const QPixmap &pm : got)
        EXPECT_EQ(pm.toImage(), asShown);
    EXPECT_EQ(loader->decodeCount(), 1);
    EXPECT_TRUE(loader->cachedImage(url("/a.png")).isNull()) << "the whole picture is not kept";
    EXPECT_EQ(load(url("/a.png"), QSize(20, 11)).toImage(), asShown);
    EXPECT_EQ(loader->decodeCount(), 1) << "from memory";

    // A size it fits whole gets it whole; so does a request without a size, after which a new size is
    // made from the whole picture in memory.
    EXPECT_EQ(load(url("/b.png"), QSize(80, 80)).size(), QSize(40, 16));
    EXPECT_EQ(load(url("/a.png")).size(), QSize(40, 16));
    EXPECT_FALSE(loader->cachedImage(url("/a.png")).isNull());
    const int decodes = loader->decodeCount();
    EXPECT_EQ(load(url("/a.png"), QSize(10, 10)).size(), QSize(10, 4));
    EXPECT_EQ(loader->decodeCount(), decodes);
    EXPECT_EQ(requestsFor(QStringLiteral("/a.png")), 1);
}

TEST_F(Loader, OnlyWebAddressesAndRealPicturesLoad) {
    for (const QString &bad : {QStringLiteral("file:///etc/passwd"), QStringLiteral("ftp://127.0.0.1/x.png"),
                               QStringLiteral("data:image/png;base64,AAAA"), QString()})
        EXPECT_TRUE(load(QUrl(bad)).isNull()) << bad.toStdString();
    EXPECT_TRUE(load(url("/broken")).isNull());
    EXPECT_TRUE(load(url("/nothing-here")).isNull());
    loader->waitForDiskWrites();
    EXPECT_FALSE(loader->isOnDisk(url("/broken"))) << "only files that decode are kept";
    EXPECT_TRUE(server.requests().size() == 2);
}

TEST_F(Loader, DiskAndMemoryStayWithinTheirBudgets) {
    const qint64 onePicture = png(20, 10, Qt::red).size();
    loader->setDiskBudget(onePicture * 3);
    loader->setMemoryBudget(20 * 10 * 4 * 2); // two decoded pictures
    QList<QUrl> urls;
    for (int i = 0; i < 6; ++i)
        urls << url(QStringLiteral("/img/%1.png").arg(i));
    loader->prefetch(urls);
    EXPECT_TRUE(QTest::qWaitFor([&] { return loader->decodeCount() == 6; }, 5000));
    loader->waitForDiskWrites();
    QTest::qWait(20); // the trim is queued from the main thread after each write
    loader->waitForDiskWrites();
    EXPECT_LE(loader->diskUsage(), onePicture * 3);
    int inMemory = 0;
    for (const QUrl &u : urls)
        inMemory += !loader->cachedImage(u).isNull();
    EXPECT_EQ(inMemory, 2);
}

TEST_F(Loader, CancelledRequestNeverShowsAndItsDownloadIsDropped) {
    server.setHandler([](const zorvtest::TestHttpServer::Request &r) {
        zorvtest::TestHttpServer::Response resp;
        resp.body = png(20, 10, r.path.contains(QLatin1String("slow")) ? Qt::red : Qt::blue);
        resp.contentType = "image/png";
        resp.delayMs = r.path.contains(QLatin1String("slow")) ? 300 : 0;
        return resp;
    });
    const QPixmap placeholder = QPixmap::fromImage(QImage(4, 4, QImage::Format_ARGB32));
    ui::ImageView cell;
    int done = 0;
    loader->setImage(&cell, url("/img/slow.png"), placeholder, [&](const QPixmap &) { ++done; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.requests().size() == 1; }, 5000));
    loader->cancelImage(&cell);
    ASSERT_TRUE(QTest::qWaitFor([&] { return loader->pendingCount() == 0; }, 5000));
    QCoreApplication::processEvents();
    EXPECT_EQ(done, 0);
    EXPECT_EQ(cell.image().size(), QSize(4, 4));
    EXPECT_TRUE(loader->cachedImage(url("/img/slow.png")).isNull()) << "nobody wanted it: stopped";

    // A reused cell: the previous record's picture is still on its way when the next record's is set.
    loader->setImage(&cell, url("/img/slow-again.png"), placeholder);
    loader->setImage(&cell, url("/img/fast.png"), placeholder);
    EXPECT_TRUE(QTest::qWaitFor([&] { return cell.image().size() == QSize(20, 10); }, 5000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return loader->pendingCount() == 0; }, 5000)); // the slow one too
    QCoreApplication::processEvents();
    EXPECT_EQ(cell.image().toImage().pixelColor(5, 5), QColor(Qt::blue));
}

TEST_F(Loader, CachedLookupReadsMemoryAndDiskButNeverDownloads) {
    ASSERT_FALSE(load(url("/img/kept.png")).isNull());
    loader->waitForDiskWrites();
    loader->clearMemory();
    struct Case {
        QString path;
        bool found;
    };
    for (const Case &c : {Case{"/img/kept.png", true}, Case{"/img/kept.png", true},
                          Case{"/img/never.png", false}, Case{"/broken", false}}) {
        SCOPED_TRACE(c.path.toStdString());
        QPixmap got;
        bool answered = false;
        QObject context;
        loader->queryCachedImage(url(c.path), &context, [&](const QPixmap &pm) {
            got = pm;
            answered = true;
        });
        ASSERT_TRUE(QTest::qWaitFor([&] { return answered; }, 5000));
        EXPECT_EQ(!got.isNull(), c.found);
    }
    EXPECT_EQ(server.requests().size(), 1) << "only the first load went to the network";
    EXPECT_FALSE(loader->cachedImage(url("/img/kept.png")).isNull()) << "the disk hit is in memory again";
}

namespace {

// A picture server whose bodies never end: each request is answered with a chunked body, a
// body without a length, or a redirect to such a body, and goes on for as long as the client
// reads. It counts the requests for bodies, how many stream at once (in all, and of those that
// sent more than `largeFrom`), and the bytes it sent.
class EndlessPictures : public QObject {
public:
    enum class Way { Chunked, NoLength, RedirectToEndless };
    explicit EndlessPictures(Way way) : m_way(way) {
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection())
                serve(socket);
        });
    }
    bool start() { return m_server.listen(QHostAddress::LocalHost); }
    QUrl url(int picture) const {
        return QUrl(
            QStringLiteral("http://127.0.0.1:%1/static/%2.png").arg(m_server.serverPort()).arg(picture));
    }

    qint64 largeFrom = 0;
    int bodies = 0;
    int streaming = 0;
    int peakStreaming = 0;
    int large = 0;
    int peakLarge = 0;
    qint64 sent = 0;

private:
    void serve(QTcpSocket *socket) {
        // What sits in the kernel's buffers is not what the client took: keep them small.
        socket->setSocketOption(QAbstractSocket::SendBufferSizeSocketOption, 64 * 1024);
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
            if (!socket->canReadLine() || socket->property("answered").toBool())
                return;
            const QByteArray target = socket->readLine().split(' ').value(1);
            socket->readAll();
            socket->setProperty("answered", true);
            if (m_way == Way::RedirectToEndless && !target.startsWith("/endless/")) {
                socket->write("HTTP/1.1 302 Found\r\nLocation: /endless" + target +
                              "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
                socket->disconnectFromHost();
                return;
            }
            ++bodies;
            peakStreaming = std::max(peakStreaming, ++streaming);
            connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
                --streaming;
                large -= socket->property("large").toBool();
            });
            socket->write(
                m_way == Way::Chunked
                    ? "HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nTransfer-Encoding: chunked\r\n\r\n"
                    : "HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nConnection: close\r\n\r\n");
            connect(socket, &QTcpSocket::bytesWritten, socket, [this, socket] { pump(socket); });
            pump(socket);
        });
    }
    void pump(QTcpSocket *socket) {
        static const QByteArray piece(64 * 1024, 'x');
        if (socket->state() != QAbstractSocket::ConnectedState || socket->bytesToWrite() > 0)
            return;
        socket->write(m_way == Way::Chunked ? QByteArray::number(piece.size(), 16) + "\r\n" + piece + "\r\n"
                                            : piece);
        sent += piece.size();
        const qint64 before = socket->property("sent").toLongLong();
        socket->setProperty("sent", before + piece.size());
        if (before <= largeFrom && before + piece.size() > largeFrom) {
            socket->setProperty("large", true);
            peakLarge = std::max(peakLarge, ++large);
        }
    }

    Way m_way;
    QTcpServer m_server;
};

} // namespace

TEST_F(Loader, EndlessPicturesAreBoundedTogetherAndNotFetchedAgainForAWhile) {
    using Way = EndlessPictures::Way;
    constexpr int kPictures = 5;
    // What the pictures in places may hold together (six at a time, 20 MiB each, before).
    constexpr qint64 kHeldTogetherBytes = 16 * 1024 * 1024;
    // Besides what the client read, a stream may still have had this much in flight when cut.
    constexpr qint64 kInFlightBytes = 1024 * 1024;
    constexpr qint64 kWithoutPlaceBytes = ImageLoader::kMaxBytesWithoutPlace + kInFlightBytes;
    for (const Way way : {Way::Chunked, Way::NoLength, Way::RedirectToEndless}) {
        SCOPED_TRACE(int(way));
        ManualClock clock;
        EndlessPictures server(way);
        server.largeFrom = kWithoutPlaceBytes;
        ASSERT_TRUE(server.start());
        loader = std::make_unique<ImageLoader>(dir.path() + QStringLiteral("/endless-%1").arg(int(way)));

        // Every picture of a list asked for at once: a few stream at a time, each cut at its limit
        // (those answered while every place was taken, at the much lower one without a place,
        // and once more with a place).
        QObject context;
        int answered = 0;
        for (int i = 0; i < kPictures; ++i)
            loader->loadImage(server.url(i), &context, [&](const QPixmap &pm) {
                EXPECT_TRUE(pm.isNull());
                ++answered;
            });
        ASSERT_TRUE(QTest::qWaitFor([&] { return answered == kPictures; }, 60000));
        const int bodies = server.bodies;
        EXPECT_GE(bodies, kPictures);
        EXPECT_LE(bodies, 2 * kPictures);
        EXPECT_LE(server.peakLarge * ImageLoader::kMaxDownloadBytes, kHeldTogetherBytes);
        EXPECT_LE(server.peakStreaming,
                  ImageLoader::kMaxParallelDownloads + ImageLoader::kMaxAskingDownloads);
        EXPECT_LE(server.sent, kPictures * (ImageLoader::kMaxDownloadBytes + kInFlightBytes) +
                                   (bodies - kPictures) * kWithoutPlaceBytes);

        // Asked again, by other views too, before the back-off has passed: nothing is fetched.
        ui::ImageView a, b;
        int shown = 0;
        for (ui::ImageView *view : {&a, &b})
            loader->setImage(view, server.url(0), {}, [&](const QPixmap &pm) {
                EXPECT_TRUE(pm.isNull());
                ++shown;
            });
        ASSERT_TRUE(QTest::qWaitFor([&] { return shown == 2; }, 5000));
        EXPECT_EQ(server.bodies, bodies);
        EXPECT_DOUBLE_EQ(loader->retryDelay(server.url(0)), pictureSpacing(1));

        // Each further failure waits the next spacing (however the body came: looked at for one
        // way).
        for (int failures = 1; way == Way::Chunked && failures <= 2; ++failures) {
            const int fetched = server.bodies;
            clock.advance(pictureSpacing(failures) - 1);
            EXPECT_TRUE(load(server.url(0)).isNull());
            EXPECT_EQ(server.bodies, fetched) << "fetched before its time";
            clock.advance(1);
            EXPECT_TRUE(load(server.url(0)).isNull());
            EXPECT_EQ(server.bodies, fetched + 1);
            EXPECT_DOUBLE_EQ(loader->retryDelay(server.url(0)), pictureSpacing(failures + 1));
        }
        loader.reset();
    }
}

TEST_F(Loader, SilentPicturesAreGivenUpSoonAndWhenTriedAgainTheOthersPassThem) {
    ManualClock clock; // the back-off moves only when told
    answerAllButSilent();
    // As many as the network layer opens connections to one host: the others of the host wait
    // for them inside it, without having gone out.
    QList<QUrl> silent;
    for (int i = 0; i < 6; ++i)
        silent << url(QStringLiteral("/silent/%1.png").arg(i));
    QObject context;
    int silentAnswered = 0;
    int othersArrived = 0;
    const auto askAll = [&](const QString &wave, qsizetype silentOnTheirWay) {
        for (const QUrl &u : silent)
            loader->loadImage(u, &context, [&](const QPixmap &pm) {
                EXPECT_TRUE(pm.isNull());
                ++silentAnswered;
            });
        // The others are asked once the silent ones hold their connections.
        EXPECT_TRUE(QTest::qWaitFor([&] { return requestsFor("/silent/") == silentOnTheirWay; }, 5000));
        for (int i = 0; i < 6; ++i)
            loader->loadImage(url(QStringLiteral("/img/%1-%2.png").arg(wave).arg(i)), &context,
                              [&](const QPixmap &pm) {
                                  EXPECT_FALSE(pm.isNull());
                                  ++othersArrived;
                              });
    };

    // Each silent one is given up after a window without a byte, not at the 30 s deadline, and
    // is held back as any failed address; the others, which waited for a connection meanwhile,
    // are not taken for silent ones.
    askAll("first", silent.size());
    ASSERT_TRUE(QTest::qWaitFor([&] { return othersArrived == 6 && silentAnswered == silent.size(); }, 20000))
        << "held up until the deadline";
    for (const QUrl &u : silent)
        EXPECT_DOUBLE_EQ(loader->retryDelay(u), pictureSpacing(1));
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(loader->retryDelay(url(QStringLiteral("/img/first-%1.png").arg(i))), 0);

    // The next wave, once they may be fetched again: at most two are on their way at once, after
    // the others, which arrive while the silent ones are still waited for.
    clock.advance(pictureSpacing(1));
    server.clearRequests();
    silentAnswered = othersArrived = 0;
    askAll("second", ImageLoader::kMaxRetryingDownloads);
    ASSERT_TRUE(QTest::qWaitFor([&] { return othersArrived == 6; }, 20000));
    EXPECT_EQ(silentAnswered, 0);
    EXPECT_EQ(requestsFor("/silent/"), ImageLoader::kMaxRetryingDownloads);
}

TEST_F(Loader, SilentPicturesOnTheSameHostDoNotHoldTheOthersUp) {
    answerAllButSilent();
    ASSERT_FALSE(load(url("/img/warm-up.png")).isNull()); // the picture plug-ins are loaded
    // A home screen's six covers on a fresh loader, after `silent` addresses of the same host
    // that never answer were asked for (and hold their connections): how long the covers take.
    const auto coversMs = [this](const QString &wave, int silent) {
        loader = std::make_unique<ImageLoader>(dir.path() + QLatin1Char('/') + wave);
        QObject context;
        for (int i = 0; i < silent; ++i)
            loader->loadImage(url(QStringLiteral("/silent/%1-%2.png").arg(wave).arg(i)), &context, {});
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return requestsFor(QStringLiteral("/silent/%1-").arg(wave)) == silent; }, 5000));
        QElapsedTimer clock;
        clock.start();
        int arrived = 0;
        for (int i = 0; i < 6; ++i)
            loader->loadImage(url(QStringLiteral("/img/%1-%2.png").arg(wave).arg(i)), &context,
                              [&arrived](const QPixmap &pm) {
                                  EXPECT_FALSE(pm.isNull());
                                  ++arrived;
                              });
        EXPECT_TRUE(QTest::qWaitFor([&] { return arrived == 6; }, 20000));
        return clock.elapsed();
    };
    const qint64 allAnswer = coversMs(QStringLiteral("all-answer"), 0);
    const qint64 withSilent = coversMs(QStringLiteral("four-silent"), 4);
    EXPECT_LE(withSilent, std::max(allAnswer + 500, allAnswer * 3 / 2))
        << "all answering: " << allAnswer << " ms; with four silent: " << withSilent << " ms";
}

TEST_F(Loader, APictureAnsweredWhileThePlacesAreTakenPassesThemUnlessItIsLarge) {
    const QByteArray large = noisePng(390, 390);
    ASSERT_GT(large.size(), 2 * ImageLoader::kMaxBytesWithoutPlace);
    server.setHandler([&large](const zorvtest::TestHttpServer::Request &r) {
        zorvtest::TestHttpServer::Response resp;
        resp.contentType = "image/png";
        if (r.path.startsWith(QLatin1String("/hold/"))) {
            // Comes in steadily enough for about two seconds.
            resp.body = noisePng(40, 40);
            resp.trickleBytes = 2048;
            resp.trickleMs = 400;
        } else {
            resp.delayMs = 150; // answered once the four above hold the places
            resp.body = r.path == QLatin1String("/late/large.png") ? large : png(20, 10, Qt::red);
            resp.trickleBytes = 64 * 1024;
            resp.trickleMs = 30;
        }
        return resp;
    });
    QObject context;
    int held = 0;
    int heldWhenSmallArrived = -1;
    QPixmap small, big;
    for (int i = 0; i < ImageLoader::kMaxParallelDownloads; ++i)
        loader->loadImage(url(QStringLiteral("/hold/%1.png").arg(i)), &context, [&held](const QPixmap &pm) {
            EXPECT_FALSE(pm.isNull());
            ++held;
        });
    loader->loadImage(url("/late/small.png"), &context, [&](const QPixmap &pm) {
        small = pm;
        heldWhenSmallArrived = held;
    });
    loader->loadImage(url("/late/large.png"), &context, [&big](const QPixmap &pm) { big = pm; });
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return held == ImageLoader::kMaxParallelDownloads && !big.isNull(); }, 20000));
    EXPECT_EQ(small.size(), QSize(20, 10));
    EXPECT_EQ(heldWhenSmallArrived, 0) << "the small one waited for a place";
    // The large one stopped at what a picture may bring without a place, and came whole with one.
    EXPECT_EQ(big.size(), QSize(390, 390));
    EXPECT_EQ(requestsFor("/late/large.png"), 2);
    EXPECT_EQ(loader->retryDelay(url("/late/large.png")), 0);
}

TEST_F(Loader, ADripGivesUpItsPlaceButASlowSteadyPictureArrives) {
    ManualClock clock;
    const QByteArray large = noisePng(56, 56);
    constexpr int kPiece = 2048;
    constexpr int kEveryMs = 700; // about three times the least headway a window asks for
    ASSERT_GT(large.size(), kPiece * (ImageLoader::kProgressWindowMs / kEveryMs)) << "it outlasts a window";
    server.setHandler([&large](const zorvtest::TestHttpServer::Request &r) {
        zorvtest::TestHttpServer::Response resp;
        resp.contentType = "image/png";
        const bool drip = r.path == QLatin1String("/drip.png");
        resp.body = drip ? png(20, 10, Qt::red) : large;
        resp.trickleBytes = drip ? 1 : kPiece;
        resp.trickleMs = drip ? 250 : kEveryMs;
        return resp;
    });
    QObject context;
    QPixmap drip, slow;
    int answered = 0;
    const auto ask = [&](const char *path, QPixmap *got) {
        loader->loadImage(url(path), &context, [&answered, got](const QPixmap &pm) {
            *got = pm;
            ++answered;
        });
    };
    ask("/drip.png", &drip);
    ask("/slow.png", &slow);
    ASSERT_TRUE(QTest::qWaitFor([&] { return answered == 2; }, 20000));
    EXPECT_TRUE(drip.isNull());
    EXPECT_DOUBLE_EQ(loader->retryDelay(url("/drip.png")), pictureSpacing(1));
    EXPECT_EQ(slow.size(), QSize(56, 56));
    EXPECT_EQ(loader->retryDelay(url("/slow.png")), 0);
}

TEST_F(Loader, PicturesOnDiskAreTheOwnersAloneAlsoWhereAnEarlierBuildLeftThemOpen) {
    using zorvtest::fileMode;
    const QString folder = dir.path() + QStringLiteral("/older");
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile old(folder + QStringLiteral("/old"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write(png(20, 10, Qt::red));
    old.close();
    ASSERT_TRUE(zorvtest::setFileMode(folder, 0755));
    ASSERT_TRUE(zorvtest::setFileMode(old.fileName(), 0644));

    loader = std::make_unique<ImageLoader>(folder);
    ASSERT_FALSE(load(url("/img/new.png")).isNull());
    loader->waitForDiskWrites();
    EXPECT_EQ(fileMode(folder), 0700);
    const QStringList files = QDir(folder).entryList(QDir::Files);
    EXPECT_EQ(files.size(), 2);
    for (const QString &name : files)
        EXPECT_EQ(fileMode(folder + QLatin1Char('/') + name), 0600) << name.toStdString();
}
