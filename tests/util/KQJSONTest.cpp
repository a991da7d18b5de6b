/*
 * Checks the JSON helpers in both directions, with a null or empty result as the one sign of
 * failure for text that will not parse and for values JSON cannot express.
 */
#include "app/util/KQJSON.h"

#include <QDateTime>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST(KQJSON, ReadsObjectsAndArraysOnly) {
    const struct {
        const char *text;
        bool parses;
    } cases[] = {
        {R"({"a":1,"b":[true,null,"中"]})", true},
        {"[]", true},
        {" {} ", true},
        {"3", false},
        {R"("text")", false},
        {"{", false},
        {"[1] x", false},
        {"", false},
    };
    for (const auto &c : cases) {
        // An empty array or object must still give a document that is not null; null is kept for
        // failure.
        EXPECT_EQ(!kq_objectFromJSONString(QString::fromUtf8(c.text)).isNull(), c.parses) << c.text;
        EXPECT_EQ(!kq_objectFromJSONData(QByteArray(c.text)).isNull(), c.parses) << c.text;
    }
    const QJsonObject id = kq_objectFromJSONString(QStringLiteral(R"({"id":9007199254740993})")).object();
    // The value is 2^53 + 1. A double would round it to 9007199254740992.
    EXPECT_EQ(id.value("id").toInteger(), 9007199254740993LL); // 64-bit ids survive
}

TEST(KQJSON, WritesCompactJsonOrNothing) {
    EXPECT_EQ(kq_JSONString(QJsonObject()), QStringLiteral("{}"));
    EXPECT_EQ(kq_JSONString(QJsonArray()), QStringLiteral("[]"));
    const QVariantMap map{{"room_id", "88"}, {"dev_id", 7}, {"list", QVariantList{1.5, true, QVariant()}}};
    // QVariantMap keeps its keys sorted, so dev_id comes first whatever the order above.
    EXPECT_EQ(kq_JSONData(map), QByteArray(R"({"dev_id":7,"list":[1.5,true,null],"room_id":"88"})"));
    EXPECT_EQ(kq_JSONString(QVariantList{"中文"}), QStringLiteral("[\"中文\"]"));

    const double nan = std::numeric_limits<double>::quiet_NaN();
    // One unwritable value, however deeply nested, empties the whole result.
    EXPECT_TRUE(kq_JSONData(QJsonObject{{"a", QJsonArray{nan}}}).isEmpty());
    EXPECT_TRUE(kq_JSONString(QJsonArray{std::numeric_limits<double>::infinity()}).isNull());
    EXPECT_TRUE(kq_JSONString(QVariantMap{{"when", QDateTime::currentDateTime()}}).isNull());
    EXPECT_TRUE(kq_JSONData(QVariantList{QVariantMap{{"bytes", QByteArray("x")}}}).isEmpty());
}
