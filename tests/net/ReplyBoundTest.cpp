// Every request path the client has, against a peer whose reply never ends: the client's memory
// stays within the reply limit plus a small constant, and the request fails with the limit's
// error. The peer runs on a thread of its own, as a real server would, so it sends as fast as
// the loopback takes it.
#include "NetTestSupport.h"

#include "app/version/VersionChecker.h"
#include "platform/image/ImageLoader.h"
#include "platform/net/BoundedReply.h"
#include "platform/share/SocialStandIn.h"
#include "platform/store/PaymentQueue.h"
#include "platform/store/ProductsRequest.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>

#include <limits>

#include <atomic>

using namespace nettest;

namespace {

// Answers every request with a body that never ends (or with a declared length far over any
// limit), on its own thread. It stops by itself after kStopAfter bytes per connection, so a
// client that does not bound its replies shows it without taking the machine's memory.
class EndlessPeer {
public:
    static constexpr qint64 kStopAfter = 512LL * 1024 * 1024;
    enum class Mode {
        Endless,  // as fast as the client takes it
        Declared, // a declared length far over any limit
        Steady,   // 32 KiB every 5 ms: flowing, never silent, never near a limit for seconds
    };
    explicit EndlessPeer(Mode mode = Mode::Endless) : m_mode(mode) {
        m_thread.start();
        m_server.moveToThread(&m_thread);
        QMetaObject::invokeMethod(
            &m_server,
            [this] {
                m_server.listen(QHostAddress::LocalHost);
                m_port = m_server.serverPort();
                QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] { accept(); });
            },
            Qt::BlockingQueuedConnection);
    }
    ~EndlessPeer() {
        QMetaObject::invokeMethod(
            &m_server,
            [this] {
                for (QTcpSocket *s : m_server.findChildren<QTcpSocket *>())
                    s->abort();
                m_server.close();
                m_server.moveToThread(QCoreApplication::instance()->thread());
            },
            Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }
    QUrl url(const QString &path = QString()) const {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_port.load()).arg(path));
    }
    qint64 sent() const { return m_sent; }

private:
    void accept() {
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            socket->setParent(&m_server);
            auto header = std::make_shared<QByteArray>();
            auto answering = std::make_shared<bool>(false);
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, header, answering] {
                const QByteArray in = socket->readAll(); // a request body, or a later request, is dropped
                if (*answering)
                    return;
                header->append(in);
                if (!header->contains("\r\n\r\n"))
                    return;
                *answering = true;
                answer(socket);
            });
        }
    }
    void answer(QTcpSocket *socket) {
        socket->write(m_mode == Mode::Declared
                          ? "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                                QByteArray::number(64LL * 1024 * 1024 * 1024) + "\r\n\r\n["
                          : QByteArray("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n"
                                       "Connection: close\r\n\r\n["));
        auto written = std::make_shared<qint64>(0);
        if (m_mode == Mode::Steady) {
            auto *timer = new QTimer(socket);
            QObject::connect(timer, &QTimer::timeout, socket, [this, socket] {
                socket->write(QByteArray(32 * 1024, ' '));
                m_sent += 32 * 1024;
            });
            timer->start(5);
            return;
        }
        const auto more = [this, socket, written] {
            static const QByteArray chunk(256 * 1024, ' ');
            while (socket->state() == QAbstractSocket::ConnectedState &&
                   socket->bytesToWrite() < 1024 * 1024 && *written < kStopAfter) {
                socket->write(chunk);
                *written += chunk.size();
                m_sent += chunk.size();
            }
        };
        QObject::connect(socket, &QTcpSocket::bytesWritten, socket, more);
        more();
    }

    Mode m_mode;
    QThread m_thread;
    QTcpServer m_server;
    std::atomic<quint16> m_port{0};
    std::atomic<qint64> m_sent{0};
};

// Resident memory of this process, and its peak since the last reset, in bytes.
qint64 statusField(const char *name) {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(name))
            return line.mid(qstrlen(name)).trimmed().split(' ').first().toLongLong() * 1024;
    return -1;
}
bool resetPeak() {
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    return f.open(QIODevice::WriteOnly) && f.write("5") == 1;
}

// How far the process's resident memory rose above where it was while `run` ran to its end;
// nothing where the peak cannot be reset.
std::optional<qint64> peakGrowth(const std::function<void()> &run) {
    const qint64 before = statusField("VmRSS:");
    const bool reset = resetPeak();
    run();
    if (!reset)
        return std::nullopt;
    return statusField("VmHWM:") - before;
}

// What the client may hold beside the limit itself: the network layer's read buffer and the
// pieces of one read, thread stacks and the allocator's slack.
constexpr qint64 kSlack = 16 * 1024 * 1024;

// The most the kernel lets one loopback connection hold in its sockets: the receive buffer grows
// with the reader's pace (a client starved by a busy machine lets it fill) and the send buffer.
qint64 socketBuffersMax() {
    qint64 total = 0;
    for (const char *path : {"/proc/sys/net/ipv4/tcp_rmem", "/proc/sys/net/ipv4/tcp_wmem"}) {
        QFile f(QString::fromLatin1(path));
        const QList<QByteArray> sizes =
            f.open(QIODevice::ReadOnly) ? f.readAll().simplified().split(' ') : QList<QByteArray>();
        total += sizes.size() == 3 ? sizes[2].toLongLong() : 8 * 1024 * 1024;
    }
    return total;
}

class ReplyBound : public SandboxTest {
protected:
    void TearDown() override {
        ZVHTTPAPIManager::manager().setBaseURLForTesting(QUrl(server.baseUrl()));
        VersionChecker::sharedInstance().setAlertPresenter({});
    }
    // Checks the bound of one request path: `start` issues it against the peer, `failed` says
    // when it has failed with the limit's error.
    void expectBounded(const char *name, qint64 limit, EndlessPeer::Mode mode,
                       const std::function<void(EndlessPeer &)> &start, const std::function<bool()> &failed) {
        SCOPED_TRACE(name);
        EndlessPeer peer(mode);
        ZVHTTPAPIManager::manager().setBaseURLForTesting(peer.url());
        bool ended = false;
        const std::optional<qint64> growth = peakGrowth([&] {
            start(peer);
            ended = QTest::qWaitFor(failed, 20000);
        });
        std::printf("%-28s peak +%5.1f MiB, peer sent %6.1f MiB\n", name, growth ? *growth / 1048576.0 : -1.0,
                    peer.sent() / 1048576.0);
        EXPECT_TRUE(ended) << "the request did not fail with the limit's error";
        if (growth) {
            EXPECT_LT(*growth, limit + kSlack);
        }
        // What the peer could send is what the client took in, and what the sockets hold.
        EXPECT_LT(peer.sent(), limit + kSlack + socketBuffersMax());
    }
};

} // namespace

TEST_F(ReplyBound, EveryAPIRequestKindEndsAtTheLimit) {
    const auto tooLarge = [](const std::shared_ptr<Outcome> &o) {
        return [o] { return o->failures == 1 && o->error.code == ZVHTTPAPIManager::TransportErrorTooLarge; };
    };
    struct Case {
        const char *name;
        EndlessPeer::Mode mode;
        std::function<void(ZVAPISuccessBlock, ZVAPIFailureBlock)> send;
    };
    const Case cases[] = {
        {"GET", EndlessPeer::Mode::Endless,
         [](auto s, auto f) { ZVHTTPAPIManager::manager().sendRequestWithPath("/api/hotwar", 0, {}, s, f); }},
        {"POST without a body", EndlessPeer::Mode::Endless,
         [](auto s, auto f) { ZVHTTPAPIManager::manager().sendRequestWithPath("/api/home", 1, {}, s, f); }},
        {"POST with a JSON body", EndlessPeer::Mode::Endless,
         [](auto s, auto f) {
             ZVHTTPAPIManager::manager().sendRequestWithPath("/search/room", 1, {{"keyword", "a"}}, s, f);
         }},
        {"multipart upload", EndlessPeer::Mode::Endless,
         [](auto s, auto f) {
             ZVHTTPAPIManager::manager().postFormDataWithPath(
                 "/passport/user/updateUserProfile", {{"nick_name", "a"}},
                 [](ZVMultipartFormData &form) {
                     form.appendPartWithFileData(QByteArray(1000, 'x'), "avatar", "avatar.jpg", "image/jpeg");
                 },
                 s, f);
         }},
        {"POST, length declared", EndlessPeer::Mode::Declared,
         [](auto s, auto f) { ZVHTTPAPIManager::manager().sendRequestWithPath("/api/home", 1, {}, s, f); }},
    };
    for (const Case &c : cases) {
        ZVAPISuccessBlock success;
        ZVAPIFailureBlock failure;
        auto outcome = blocksFor(&success, &failure);
        expectBounded(
            c.name, ZVHTTPAPIManager::kMaxReplyBytes, c.mode,
            [&](EndlessPeer &) { c.send(success, failure); }, tooLarge(outcome));
        EXPECT_EQ(outcome->successes, 0);
        EXPECT_EQ(outcome->error.localizedDescription(), QStringLiteral("The reply is larger than 4 MiB."));
    }
}

TEST_F(ReplyBound, TheStartUpVersionCheckEndsAtTheLimit) {
    int alerts = 0;
    VersionChecker::sharedInstance().setAlertPresenter([&](const auto &) {
        ++alerts;
        return nullptr;
    });
    // Ended within 20 s, long before the 30 s deadline, and with the peer still sending: the
    // limit ended it.
    expectBounded(
        "version check", ZVHTTPAPIManager::kMaxReplyBytes, EndlessPeer::Mode::Endless,
        [&](EndlessPeer &) { VersionChecker::sharedInstance().checkVersion(); },
        [&] { return !VersionChecker::sharedInstance().isChecking(); });
    EXPECT_EQ(alerts, 0);
}

TEST_F(ReplyBound, PicturesStoreAndSocialRequestsEndAtTheirLimits) {
    QTemporaryDir dir;
    {
        ImageLoader loader(dir.path() + "/images");
        bool done = false;
        QPixmap got(1, 1);
        expectBounded(
            "picture", ImageLoader::kMaxDownloadBytes, EndlessPeer::Mode::Endless,
            [&](EndlessPeer &peer) {
                loader.loadImage(peer.url("/static/cover/a.jpg"), &loader, [&](const QPixmap &p) {
                    got = p;
                    done = true;
                });
            },
            [&] { return done; });
        EXPECT_TRUE(got.isNull());
    }
    {
        store::PaymentQueue queue(dir.path() + "/store");
        queue.setConfirmHandler(
            [](const store::Product &, std::function<void(bool)> answer) { answer(true); });
        struct Delegate : store::ProductsRequestDelegate {
            QString error;
            void productsRequestDidReceiveResponse(store::ProductsRequest *,
                                                   const store::ProductsResponse &) override {}
            void requestDidFailWithError(store::ProductsRequest *, const QString &e) override { error = e; }
        } delegate;
        const QString capError = net::describe(net::ReplyCut::TooLarge, net::ReplyLimits().maxBytes);
        std::unique_ptr<store::ProductsRequest> products;
        expectBounded(
            "store products", net::ReplyLimits().maxBytes, EndlessPeer::Mode::Endless,
            [&](EndlessPeer &peer) {
                queue.setStoreAddress(peer.url());
                products = std::make_unique<store::ProductsRequest>(QSet<QString>{"p1"}, &queue);
                products->setDelegate(&delegate);
                products->start();
            },
            [&] { return delegate.error == capError; });
        expectBounded(
            "store purchase", net::ReplyLimits().maxBytes, EndlessPeer::Mode::Endless,
            [&](EndlessPeer &peer) {
                queue.setStoreAddress(peer.url());
                queue.addPayment(store::Payment{"p1", "1"});
            },
            [&] {
                const auto list = queue.transactions();
                return !list.isEmpty() && list.last().transactionState == store::TransactionState::Failed &&
                       list.last().error == capError;
            });
    }
    {
        std::unique_ptr<SocialStandIn> social;
        int code = 0;
        expectBounded(
            "social share", net::ReplyLimits().maxBytes, EndlessPeer::Mode::Endless,
            [&](EndlessPeer &peer) {
                social = std::make_unique<SocialStandIn>(peer.url());
                social->post("wxsession", {{"text", "a"}}, [&](int c) { code = c; });
            },
            [&] { return code == SocialStandIn::kNetworkFailure; });
    }
}

TEST_F(ReplyBound, TheDeadlineEndsAReplyThatKeepsFlowing) {
    // A body that flows steadily but never ends within the deadline, under a limit it never
    // reaches in that time: the deadline ends it however busy the data keeps the client.
    EndlessPeer peer(EndlessPeer::Mode::Steady);
    net::ReplyLimits limits;
    limits.maxBytes = std::numeric_limits<qint64>::max();
    limits.deadlineMs = 800;
    QNetworkAccessManager network;
    std::optional<net::ReplyCut> cut;
    QElapsedTimer clock;
    clock.start();
    net::BoundedReply::send(network, QNetworkRequest(peer.url("/x")), "POST", "{}", limits, &network,
                            [&](QNetworkReply *, net::BoundedBody body) { cut = body.cut; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return cut.has_value(); }, 10000));
    EXPECT_EQ(*cut, net::ReplyCut::TimedOut);
    EXPECT_LT(clock.elapsed(), 5000);
    EXPECT_GT(peer.sent(), 0);
}
