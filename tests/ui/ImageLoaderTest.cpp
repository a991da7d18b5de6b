#include "TestHttpServer.h"

#include "platform/image/ImageLoader.h"
#include "platform/ui/views/ImageView.h"

#include <QBuffer>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

QByteArray png(int w, int h, QColor color) {
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(color);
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

    QPixmap load(const QUrl &u) {
        QPixmap got;
        bool done = false;
        QObject context;
        loader->loadImage(u, &context, [&](const QPixmap &pm) {
            got = pm;
            done = true;
        });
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
