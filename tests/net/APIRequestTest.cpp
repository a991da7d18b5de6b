/*
 * Sends GETs whose parameters carry the reply they want back, so each test picks both what gets
 * stored and what the network says next. The number in the reply's data then shows which one
 * reached the success block. The cache and the HTTP manager are shared by the whole process, so
 * the fixture reopens the cache before each of its tests, and a test that goes offline stays
 * offline to its end.
 */
#include "NetTestSupport.h"

#include "app/net/ZVAPIRequest.h"
#include "app/net/ZVResponseCache.h"

#include <QDir>
#include <QStandardPaths>
#include <QTcpServer>

#include <sys/stat.h>

using namespace nettest;

namespace {
class APIRequest : public SandboxTest {
protected:
    void SetUp() override {
        SandboxTest::SetUp();
        ZVResponseCache::reopenForTesting();
    }

    static QString envelope(qint64 code, const QJsonValue &data, bool show = false, const QString &msg = {}) {
        QJsonObject o{{"error", code}, {"data", data}, {"show", show}};
        // A null msg leaves the key out, while an empty but non-null one is still sent as "".
        if (!msg.isNull())
            o.insert("msg", msg);
        return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
    }

    // Sends a cached GET to /debug/reply answering `answer`, keyed by `key`.
    std::shared_ptr<Outcome> sendCached(const QString &answer, const QString &key = "/api/home") {
        auto request =
            ZVAPIRequest::create(QVariantMap{{"envelope", answer}}, "/debug/reply", ZVRequestMethodGET);
        request->setEnableCache(true);
        // The derived key would contain the envelope text, so two answers would never share an
        // entry. A fixed key lets a later call replace or read what an earlier one stored.
        request->setCacheKey(key);
        ZVAPISuccessBlock success;
        ZVAPIFailureBlock failure;
        auto outcome = blocksFor(&success, &failure);
        request->sendRequestSuccess(success, failure);
        settle(*outcome);
        return outcome;
    }

    // The system picks a free port, and closing the probe leaves nothing listening there, so later
    // calls are refused instead of waiting for a time-out.
    void goOffline() {
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
        const QUrl closed(QStringLiteral("http://127.0.0.1:%1").arg(probe.serverPort()));
        probe.close();
        ZVHTTPAPIManager::manager().setBaseURLForTesting(closed);
    }
};

// Gives -1 when no result arrived, and 0 when one arrived without a number in data.
int dataOf(const Outcome &o) {
    return o.result ? o.result->dictionary().value("data").toInt() : -1;
}
} // namespace

TEST(APIRequestKey, SameParametersGiveTheSameKey) {
    struct Row {
        std::optional<QVariantMap> params;
        const char *path, *explicitKey, *expected;
    };
    // Pairs are joined in key order with nothing between them, and true is written as 1: b=2, a=x,
    // c=true gives "/p?a=xb=2c=1". Absent and empty parameters both give the bare path, and an
    // explicit key replaces the derived one.
    const std::vector<Row> rows = {
        {std::nullopt, "/api/home", "", "/api/home"},
        {QVariantMap{}, "/api/column", "", "/api/column"},
        {QVariantMap{{"offset", 0}}, "/api/hotwar", "", "/api/hotwar?offset=0"},
        {QVariantMap{{"b", 2}, {"a", "x"}, {"c", true}}, "/p", "", "/p?a=xb=2c=1"},
        {QVariantMap{{"a", 1.5}}, "/p", "", "/p?a=1.5"},
        {QVariantMap{{"offset", 0}}, "/api/hotwar", "/explicit", "/explicit"},
    };
    for (const Row &row : rows) {
        auto request = ZVAPIRequest::create(row.params, row.path, ZVRequestMethodPOST);
        // An empty explicit key counts as none, so those rows still expect the derived key.
        request->setCacheKey(row.explicitKey);
        EXPECT_EQ(request->cacheKey(), row.expected);
    }
    // Building the same parameters in another order changes nothing.
    QVariantMap one, two;
    one.insert("z", 1);
    one.insert("a", 2);
    two.insert("a", 2);
    two.insert("z", 1);
    EXPECT_EQ(ZVAPIRequest::create(one, "/p", 0)->cacheKey(), ZVAPIRequest::create(two, "/p", 0)->cacheKey());
    EXPECT_FALSE(ZVAPIRequest::create(std::nullopt, "/p", 0)->params().has_value());
}

TEST_F(APIRequest, OfflineFailureIsAnsweredFromTheCache) {
    auto first = sendCached(envelope(0, 1));
    ASSERT_EQ(first->successes, 1);
    auto replaced = sendCached(envelope(0, 2)); // the later success replaces the entry
    ASSERT_EQ(replaced->successes, 1);

    goOffline();
    // The 3 never arrives, because nothing listens; the stored 2 comes back as a success.
    auto offline = sendCached(envelope(0, 3));
    EXPECT_EQ(offline->successes, 1);
    EXPECT_EQ(offline->failures, 0);
    EXPECT_EQ(dataOf(*offline), 2);

    // Another key has nothing stored: the failure block runs.
    auto other = sendCached(envelope(0, 3), "/api/column");
    EXPECT_EQ(other->failures, 1);
    EXPECT_NE(other->error.code, 0);
}

TEST_F(APIRequest, SessionInvalidOnACachedCallLogsOutAndStillServesTheEntry) {
    ASSERT_EQ(sendCached(envelope(0, 5))->successes, 1);
    // The server does answer here, so an error envelope falls back to the entry just as a lost
    // connection does. The caller sees 5, not the refusal.
    auto invalid = sendCached(envelope(110010, 0, true, "登录失效"));
    EXPECT_EQ(invalid->successes, 1);
    EXPECT_EQ(dataOf(*invalid), 5);
    EXPECT_EQ(reactions(), (QStringList{"toast:登录失效", "logout"}));
}

TEST_F(APIRequest, LayersAndEmptying) {
    ASSERT_EQ(sendCached(envelope(0, 8))->successes, 1);
    auto &cache = ZVResponseCache::sharedCache();
    EXPECT_GT(cache.memoryCache().totalCost(), 0);
    EXPECT_GT(cache.diskCache().totalCost(), 0);

    // A memory warning empties the memory layer; the disk layer still answers.
    cache.memoryCache().removeAllObjects();
    goOffline();
    auto fromDisk = sendCached(envelope(0, 9));
    EXPECT_EQ(fromDisk->successes, 1);
    EXPECT_EQ(dataOf(*fromDisk), 8);

    // After the settings screen empties the cache, the failure block runs.
    cache.removeAllObjects();
    EXPECT_EQ(cache.diskCache().totalCost(), 0);
    // Still offline, so neither the network nor a cache layer can answer.
    EXPECT_EQ(sendCached(envelope(0, 9))->failures, 1);

    // An entry whose bytes are not a stored result is never served.
    cache.diskCache().setValue("/api/home", "{\"not\":\"a result\"}");
    // Memory has held nothing since the emptying, so the lookup has to meet these bytes on disk.
    EXPECT_EQ(sendCached(envelope(0, 9))->failures, 1);
}

TEST_F(APIRequest, CachingOffNeverStoresOrServes) {
    auto request =
        ZVAPIRequest::create(QVariantMap{{"envelope", envelope(0, 1)}}, "/debug/reply", ZVRequestMethodGET);
    ZVAPISuccessBlock success;
    ZVAPIFailureBlock failure;
    auto outcome = blocksFor(&success, &failure);
    request->sendRequestSuccess(success, failure);
    settle(*outcome);
    EXPECT_EQ(outcome->successes, 1);
    // Looks under the derived key, where an entry would have gone.
    EXPECT_FALSE(ZVResponseCache::sharedCache().object(request->cacheKey()));
}

TEST_F(APIRequest, CachedRepliesAreTheOwnersAlone) {
    // Returns the permission bits, or -1 if the path can't be read, so a missing file fails the
    // comparison.
    const auto mode = [](const QString &path) {
        struct stat st {};
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
    };
    const QString root = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    // As an earlier build left it: the program's cache folder open to everyone.
    ASSERT_TRUE(QDir().mkpath(root));
    QFile::setPermissions(root, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                                    QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
    // Reopening comes after the folder was opened up to 0755, so the 0700 below shows that
    // existing folders are tightened too.
    ZVResponseCache::reopenForTesting();
    ASSERT_EQ(sendCached(envelope(0, 8), "/passport/user/getBindList")->successes, 1);
    const QString folder = root + "/" + ZVResponseCache::kName;
    EXPECT_EQ(mode(root), 0700);
    EXPECT_EQ(mode(folder), 0700);
    EXPECT_EQ(mode(folder + "/kv.sqlite"), 0600);
}
