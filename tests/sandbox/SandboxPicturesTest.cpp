// Pictures the stand-in draws under /static/, and the sample data pointing at them.
#include "Fetch.h"

#include "sandbox/SandboxServer.h"

#include <QImage>
#include <QJsonArray>

#include <gtest/gtest.h>

using sandboxtest::fetch;
using sandboxtest::Fetched;

TEST(SandboxPictures, DrawnPicturesDecodeAtTheirSizesAndTheOddOnesMisbehave) {
    SandboxServer server;
    ASSERT_TRUE(server.start());
    struct Case {
        const char *path;
        const char *type;
        // In pixels as decoded. A suffix multiplies both sides: the 120 x 120 avatar is 240 x 240
        // with @2x, the 80 x 80 gift 240 x 240 with @3x.
        QSize size;
    };
    // The folder decides the size and the extension the type. The last row shows that an unknown
    // folder still gets a picture, of 160 x 160.
    const Case pictures[] = {
        {"/static/cover/10001.jpg", "image/jpeg", {320, 180}},
        {"/static/avatar/10001.jpg", "image/jpeg", {120, 120}},
        {"/static/avatar/10001@2x.jpg", "image/jpeg", {240, 240}},
        {"/static/banner/1.jpg", "image/jpeg", {750, 300}},
        {"/static/gift/7.png", "image/png", {80, 80}},
        {"/static/gift/7@3x.png", "image/png", {240, 240}},
        {"/static/whatever/x.png", "image/png", {160, 160}},
    };
    for (const Case &c : pictures) {
        SCOPED_TRACE(c.path);
        const Fetched f = fetch(server.baseUrl() + c.path);
        EXPECT_EQ(f.status, 200);
        EXPECT_EQ(f.contentType, c.type);
        const QImage image = QImage::fromData(f.body);
        // Also catches data that does not decode, since a null image has the size 0 x 0.
        EXPECT_EQ(image.size(), c.size);
    }
    // Different names, different pictures; the same name, the same bytes.
    EXPECT_NE(fetch(server.baseUrl() + "/static/cover/10001.jpg").body,
              fetch(server.baseUrl() + "/static/cover/10002.jpg").body);
    EXPECT_EQ(fetch(server.baseUrl() + "/static/cover/10001.jpg").body,
              fetch(server.baseUrl() + "/static/cover/10001.jpg").body);
    // An extension that is not drawn gives 404, even in a known folder.
    EXPECT_EQ(fetch(server.baseUrl() + "/static/cover/10001.gif").status, 404);

    const Fetched broken = fetch(server.baseUrl() + "/static/broken.png");
    EXPECT_EQ(broken.contentType, "image/png");
    // The type and the first bytes look right and the decoding still fails, so neither is proof of
    // a usable picture.
    EXPECT_TRUE(broken.body.startsWith("\x89PNG"));
    EXPECT_TRUE(QImage::fromData(broken.body).isNull());

    const Fetched html = fetch(server.baseUrl() + "/static/not-a-picture.png");
    EXPECT_EQ(html.status, 200);
    // A page under a .png name with status 200: just the content type and the failed decoding give
    // it away.
    EXPECT_TRUE(html.contentType.startsWith("text/html"));
    EXPECT_TRUE(QImage::fromData(html.body).isNull());

    const Fetched slow = fetch(server.baseUrl() + "/static/slow.png?ms=300");
    // The ms in the query holds the answer back, and what comes then is a whole picture.
    EXPECT_GE(slow.elapsed_ms, 300);
    EXPECT_FALSE(QImage::fromData(slow.body).isNull());
    // Without ms the answer takes longer than the 300 ms this fetch waits.
    EXPECT_FALSE(fetch(server.baseUrl() + "/static/slow.png", "GET", {}, 300).answered);
}

TEST(SandboxPictures, SampleRecordsNameThePicturesOfTheRunningService) {
    SandboxServer server;
    ASSERT_TRUE(server.start());
    const QJsonArray rooms =
        sandboxtest::post(server.baseUrl() + "/api/hotwar", {{"offset", 0}},
                          {{"dev_id", "d1"}, {"X-ZORV-DEV", "d1"}, {"X-ZORV-V", "i-1.0.0-1"}})
            .json()
            .value("data")
            .toObject()
            .value("data")
            .toArray();
    // Fatal, because first() below needs at least one room.
    ASSERT_FALSE(rooms.isEmpty());
    for (const char *key : {"img", "avatar"}) {
        const QString url = rooms.first().toObject().value(key).toString();
        // The base address includes the port this server took, so sample data with a fixed address
        // would fail here.
        EXPECT_TRUE(url.startsWith(server.baseUrl() + "/static/")) << qPrintable(url);
        // Fetches the address exactly as the record gives it, so a well-formed one that leads to
        // no picture fails too.
        EXPECT_FALSE(QImage::fromData(fetch(url).body).isNull()) << qPrintable(url);
    }
}
