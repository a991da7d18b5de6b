// Every web address in the stand-in's replies is its own, on the port it took, and opens: a
// picture, or a page the in-app browser (or the desktop's, for downloads) can show.
#include "Fetch.h"

#include "sandbox/SandboxServer.h"
#include "sandbox/SandboxSessions.h"

#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMap>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSet>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

using sandboxtest::allPages;
using sandboxtest::Headers;

namespace {

// Every text of a reply that is an http(s) address, with the key it came under.
void collectAddresses(const QJsonValue &value, const QString &key, const QString &from,
                      QMap<QString, QString> &found) {
    // An object passes each member's own key down, so an address is reported under the key nearest
    // to it.
    if (value.isObject()) {
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it)
            collectAddresses(it.value(), it.key(), from, found);
    } else if (value.isArray()) {
        for (const QJsonValue &v : value.toArray())
            collectAddresses(v, key, from, found);
    } else if (value.isString()) {
        const QString text = value.toString();
        // The map is keyed by the address, so one that several replies share is checked once. A
        // later find replaces the earlier place, so a failure names the last reply that held it.
        if (text.startsWith("http://", Qt::CaseInsensitive) ||
            text.startsWith("https://", Qt::CaseInsensitive))
            found.insert(text, from + " \"" + key + "\"");
    }
}

// The ids of rooms and anchors a reply names, to ask the routes about each of them.
void collectIds(const QJsonValue &value, QSet<QString> &rooms, QSet<QString> &anchors) {
    if (value.isArray()) {
        for (const QJsonValue &v : value.toArray())
            collectIds(v, rooms, anchors);
        // An array has no members to look up, so its elements have done the work by now.
        return;
    }
    // For a value that is not an object this gives an empty one, and the lookups and the loop
    // below then find nothing.
    const QJsonObject object = value.toObject();
    // An entry with jump_type "20" names its room in jump_id, which the key list below would miss.
    // The type is compared as text: a JSON number 20 turns into an empty string here and does not
    // match.
    if (object.value("jump_type").toString() == "20")
        rooms.insert(object.value("jump_id").toString());
    for (const char *key : {"room_id", "acc_id", "master_id"}) {
        const QJsonValue id = object.value(QLatin1String(key));
        // Ids sent as numbers and empty ids are left out. A room_id goes to the rooms, an acc_id
        // or master_id to the anchors.
        if (id.isString() && !id.toString().isEmpty())
            (QLatin1String(key) == "room_id" ? rooms : anchors).insert(id.toString());
    }
    for (const QJsonValue &v : object)
        if (v.isObject() || v.isArray())
            collectIds(v, rooms, anchors);
}

// Many requests at once over one client's kept connections, answered in the order asked: a GET
// when `body` is null, else a POST of JSON.
struct Call {
    QString url;
    // Null and empty differ here: QByteArray() makes a GET, while an empty JSON object is the text
    // {} and makes a POST.
    QByteArray body;
};

// Starts the requests without waiting between them, then runs one event loop until the last has
// finished. The results are read in the order of `calls`, not of arrival, so callers may match
// answer i to call i.
QList<sandboxtest::Fetched> callAll(const QList<Call> &calls, const Headers &headers) {
    QNetworkAccessManager client;
    QList<QNetworkReply *> replies;
    QEventLoop loop;
    qsizetype finished = 0;
    for (const Call &call : calls) {
        // The braces matter: with round brackets this line would declare a function instead of a
        // request.
        QNetworkRequest request{QUrl(call.url)};
        for (auto it = headers.cbegin(); it != headers.cend(); ++it)
            request.setRawHeader(it.key(), it.value());
        // A request that stalls for 30 seconds is aborted. It still emits finished, so it is
        // counted and cannot hold up the loop.
        request.setTransferTimeout(30000);
        if (call.body.isNull()) {
            replies << client.get(request);
        } else {
            request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
            replies << client.post(request, call.body);
        }
        // The lambda changes `finished` by reference. It runs on this thread from the event loop,
        // so the counter needs no lock.
        QObject::connect(replies.last(), &QNetworkReply::finished, &loop, [&] {
            if (++finished == calls.size())
                loop.quit();
        });
    }
    // Upper bound of two minutes for the whole batch. With `loop` as its context, the timer does
    // nothing once the loop is destroyed.
    QTimer::singleShot(120000, &loop, &QEventLoop::quit);
    // With no calls no reply would ever quit the loop, and it would sit out the full two minutes.
    if (finished < calls.size())
        loop.exec();
    // Not an ASSERT, so after a timeout the replies are still read and deleted below.
    EXPECT_EQ(finished, calls.size());
    QList<sandboxtest::Fetched> out;
    for (QNetworkReply *reply : replies) {
        sandboxtest::Fetched f;
        // A reply that got no HTTP response has no such attribute, and toInt() makes 0 of it. That
        // 0 is what marks the call as unanswered.
        f.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        f.answered = f.status != 0;
        f.contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
        f.body = reply->readAll();
        out << f;
        delete reply;
    }
    return out;
}

QByteArray json(const QJsonObject &body) {
    return QJsonDocument(body).toJson(QJsonDocument::Compact);
}

} // namespace

// Works in three steps: ask the routes and gather addresses and ids, ask again about each id
// gathered, then check and fetch the addresses. The order matters, since the second step adds
// addresses for the third.
TEST(SandboxAddresses, EveryAddressTheRepliesHandOutOpens) {
    SandboxServer server;
    ASSERT_TRUE(server.start());
    const QString base = server.baseUrl();
    const Headers me = sandboxtest::sessionOf(base, SandboxSessions::kSampleMobile);
    QMap<QString, QString> addresses; // address -> where it was found
    QSet<QString> rooms, anchors;
    // Feeds both collections from one reply; `path` is kept just for the failure messages.
    auto walk = [&](const QString &path, const QJsonValue &reply) {
        collectAddresses(reply, QString(), path, addresses);
        collectIds(reply, rooms, anchors);
    };
    auto ask = [&](const QString &path, const QJsonObject &body, const Headers &headers) {
        // toInt(-1) makes a reply without an "error" number fail, where a plain toInt() would read
        // it as 0, success.
        const QJsonObject envelope = sandboxtest::post(base + path, body, headers).json();
        EXPECT_EQ(envelope.value("error").toInt(-1), 0) << path.toStdString();
        walk(path, envelope);
    };
    // The callback returns the envelope whole instead of picking its rows, so addresses outside
    // the row list are gathered too.
    auto everyPage = [&](const QString &path, const QJsonObject &body = {{"offset", 0}}) {
        walk(path, allPages(base + path, body, me,
                            [](const QJsonObject &envelope) { return QJsonArray{envelope}; }));
    };

    // The lists, each to its end.
    ask("/api/home", {}, me);
    ask("/api/fresh", {{"offset", "0"}}, me);
    ask("/api/column", {}, me);
    // The columns are asked for before and after this switch, so the addresses of both replies are
    // gathered.
    sandboxtest::post(base + "/sandbox/columns", {{"odd", true}});
    ask("/api/column", {}, me);
    for (const char *path : {"/api/hotwar", "/api/category/1", "/api/event", "/api/event/1", "/api/game",
                             "/api/game/1", "/api/user/myfollow"})
        everyPage(QString::fromLatin1(path));
    const QString auth = SandboxServer::sampleData("search").toObject().value("auth").toString();
    for (const char *path : {"/search/room", "/search/master"})
        everyPage(QString::fromLatin1(path), {{"offset", 0}, {"keywords", ""}, {"_auth", auth}});
    // The me tab, the store and an older build's upgrade check.
    ask("/passport/user/getUserInfo", {{"user_id", QString::fromUtf8(me.value("acc_id"))}}, me);
    ask("/system/message/getList", {}, me);
    ask("/pay/iap/chargeProducts", {}, me);
    // A copy, so the lower version goes out with the upgrade check alone and `me` stays as it was
    // for the calls below.
    Headers older = me;
    older["X-ZORV-V"] = "i-0.9.0-0";
    ask("/system/check/upgrade", {}, older);
    for (const char *platform : {"wxsession", "qq", "sina"})
        ask("/social/authorize", {{"platform", platform}}, me);

    // Every room and anchor the lists named.
    ASSERT_GT(rooms.size(), 200);
    ASSERT_GT(anchors.size(), 200);
    QList<Call> calls;
    for (const QString &room : rooms) {
        // Each room makes five calls with the share below and each anchor two, so the least that
        // passes the guards, 201 of each, gives 1005 + 402 = 1407 calls.
        for (const char *path :
             {"/api/room", "/live/room/enter", "/pay/payment/gifts", "/live/stream/playUrl"})
            calls.append({base + path, json({{"room_id", room}})});
        calls.append({base + "/api/share", json({{"id", room}, {"type", "1"}})});
    }
    for (const QString &anchor : anchors) {
        calls.append({base + "/api/master/info", json({{"acc_id", anchor}})});
        calls.append({base + "/api/share", json({{"id", anchor}, {"type", "2"}})});
    }
    const QList<sandboxtest::Fetched> answers = callAll(calls, me);
    for (qsizetype i = 0; i < calls.size(); ++i) {
        EXPECT_TRUE(answers[i].answered) << calls[i].url.toStdString();
        // walk() may add ids to the sets here, which is harmless as the loops over them have
        // ended. Such late ids are not asked about; their replies' addresses are checked.
        walk(QUrl(calls[i].url).path(), answers[i].json());
    }

    // Every address is the service's own. Web pages are fetched each; pictures, which the service
    // draws for any name, once a folder; live streams not at all (they never end).
    QList<Call> opened;
    QStringList from;
    QSet<QString> pictureFolders;
    for (auto it = addresses.cbegin(); it != addresses.cend(); ++it) {
        SCOPED_TRACE((it.key() + " from " + it.value()).toStdString());
        const QUrl url(it.key());
        EXPECT_EQ(url.scheme(), "http");
        EXPECT_EQ(url.host(), "127.0.0.1");
        // QUrl::port() is -1 when the address names no port, so a forgotten port fails here as
        // well as a wrong one.
        EXPECT_EQ(url.port(), server.httpPort()) << "an address without the service's port opens nothing";
        // Drops the last part of the path: /static/cover/10001.jpg gives /static/cover.
        const QString folder = url.path().section('/', 0, -2);
        if (url.path().startsWith("/stream/") || pictureFolders.contains(folder))
            continue;
        // The slash at the end keeps out pictures directly under /static/: their folder is
        // /static, which is never remembered, so each of them is fetched.
        if (folder.startsWith("/static/"))
            pictureFolders.insert(folder);
        // `opened` and `from` must grow together, as the loop below pairs them by index.
        opened.append({it.key(), QByteArray()});
        from << it.value();
    }
    const QList<sandboxtest::Fetched> fetched = callAll(opened, {});
    int pictures = 0, webPages = 0;
    for (qsizetype i = 0; i < opened.size(); ++i) {
        SCOPED_TRACE((opened[i].url + " from " + from[i]).toStdString());
        const sandboxtest::Fetched &got = fetched[i];
        EXPECT_EQ(got.status, 200);
        if (QUrl(opened[i].url).path().startsWith("/static/")) {
            ++pictures;
            EXPECT_TRUE(got.contentType.startsWith("image/")) << got.contentType.constData();
        } else {
            ++webPages;
            EXPECT_TRUE(got.contentType.startsWith("text/html")) << got.contentType.constData();
            EXPECT_TRUE(got.body.contains("<title>")) << got.body.left(200).constData();
        }
    }
    // Both kinds must have turned up, or the checks in the loop could pass by never running.
    EXPECT_GT(pictures, 0);
    EXPECT_GT(webPages, 0);
    // The home screen's banner and ads open pages titled as they are.
    const QJsonArray sections = sandboxtest::post(base + "/api/home", {}, me).json().value("data").toArray();
    int titled = 0;
    for (const QJsonValue &section : sections) {
        for (const QJsonValue &entry : section.toObject().value("data").toArray()) {
            const QString url = entry.toObject().value("url").toString();
            // Entries of other jump types are skipped; the exact count after the loops shows that
            // the filter still matches something.
            if (entry.toObject().value("jump_type").toString() != "90")
                continue;
            const QString title = entry.toObject().value("title").toString();
            SCOPED_TRACE(title.toStdString());
            EXPECT_TRUE(sandboxtest::fetch(url).body.contains(("<title>" + title + "</title>").toUtf8()));
            ++titled;
        }
    }
    EXPECT_EQ(titled, 3);
}
