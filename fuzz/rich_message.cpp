// Random bytes as what other viewers and the relay can put in front of the chat decoder: a
// room line's body, the text of its extra (parsed as a gift or silence line), and a whole
// relay frame. Nothing may crash, and a decoded line must survive its own encoding.
#include "app/im/RCRichMessage.h"
#include "platform/im/RCIMClient.h"
#include "platform/im/RCIMConnection.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>

namespace {

RCIMConnection &reader() {
    static RCIMConnection *connection = [] {
        auto *client = new RCIMClient; // kept for the whole run
        client->registerMessageType<RCRichMessage>();
        auto *c = new RCIMConnection(client);
        c->markJoined(QStringLiteral("r"));
        return c;
    }();
    return *connection;
}

void checkRoundTrip(const RCRichMessage &line) {
    if (!line.content().isValidUtf16() || !line.extra().isValidUtf16() || !line.itemID().isValidUtf16())
        return; // lone surrogates cannot be written as UTF-8; the writer replaces them
    RCRichMessage again;
    again.decodeWithData(line.encode());
    if (again.content() != line.content() || again.extra() != line.extra() ||
        again.itemID() != line.itemID() || again.content().isNull() != line.content().isNull())
        std::abort();
}

// A JSON value of a kind the bytes choose; objects draw their keys from `keys`.
QJsonValue value(FuzzedDataProvider &in, const std::vector<const char *> &keys, int depth);

QJsonObject object(FuzzedDataProvider &in, const std::vector<const char *> &keys, int depth) {
    QJsonObject o;
    for (int n = in.ConsumeIntegralInRange(0, 8); n > 0 && in.remaining_bytes() > 0; --n)
        o.insert(QString::fromLatin1(keys[in.ConsumeIntegralInRange<size_t>(0, keys.size() - 1)]),
                 value(in, keys, depth + 1));
    return o;
}

QJsonValue value(FuzzedDataProvider &in, const std::vector<const char *> &keys, int depth) {
    switch (in.ConsumeIntegralInRange(0, depth > 3 ? 4 : 6)) {
    case 0:
        return QJsonValue();
    case 1:
        return in.ConsumeBool();
    case 2:
        return double(in.ConsumeIntegral<qint64>());
    case 3:
        return in.ConsumeFloatingPoint<double>();
    case 4:
        return QString::fromUtf8(in.ConsumeRandomLengthString(64));
    case 5:
        return QJsonArray{value(in, keys, depth + 1), value(in, keys, depth + 1)};
    default:
        return object(in, keys, depth);
    }
}

// A body shaped like a room line, with keys, item ids and actions the bytes pick and values of
// any kind: the decoder and the extra parser meet every path, not only JSON syntax errors.
void structuredLine(FuzzedDataProvider &in) {
    static const std::vector<const char *> actionKeys = {
        "animate",          "cash",         "coin",        "gift",         "from_user", "userId",
        "animate_time_min", "animate_time", "id",          "name",         "pic",       "price",
        "price_type",       "desc",         "avatar",      "nick_name",    "is_master", "follow_number",
        "active",           "expire_time",  "server_time", "is_permanent", "user_id"};
    static const std::vector<const char *> extraKeys = {"textColor", "nickColor", "superId",  "nickName",
                                                        "atAnchor",  "userID",    "duration", "action"};
    static const std::vector<const char *> items = {
        "-1",  "2",   "99",   "100",   "101", "199",  "200",
        "201", "202", "1001", "1001x", "",    " 201", "99999999999999999999"};
    QJsonObject extra = object(in, extraKeys, 1);
    if (in.ConsumeBool())
        extra.insert(QStringLiteral("action"), object(in, actionKeys, 1));
    QJsonObject body{
        {"item_id", QString::fromLatin1(items[in.ConsumeIntegralInRange<size_t>(0, items.size() - 1)])},
        {"content", QString::fromUtf8(in.ConsumeRandomLengthString(64)) + QStringLiteral("%s")},
        {"extra", QString::fromUtf8(QJsonDocument(extra).toJson(QJsonDocument::Compact))}};
    if (in.ConsumeBool())
        body.insert(QStringLiteral("user"), value(in, {"id", "name", "icon"}, 2));
    RCRichMessage line;
    line.decodeWithData(QJsonDocument(body).toJson(QJsonDocument::Compact));
    line.modelExtraData(QString::fromUtf8(in.ConsumeRandomLengthString(8)));
    checkRoundTrip(line);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size == 0)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char *>(data) + 1, qsizetype(size - 1));
    switch (data[0] % 5) {
    case 0: { // a body
        RCRichMessage line;
        line.decodeWithData(bytes);
        line.modelExtraData(QStringLiteral("1001"));
        (void)line.itemIdValue();
        checkRoundTrip(line);
        break;
    }
    case 1: { // the extra of a gift line, then of a silence notice
        for (const char *item : {"1001", "201", "200"}) {
            RCRichMessage line;
            line.setItemID(QString::fromLatin1(item));
            line.setContent(QStringLiteral("%s被禁言了%s"));
            line.setExtra(QString::fromUtf8(bytes));
            line.modelExtraData(QStringLiteral("1001"));
            checkRoundTrip(line);
        }
        break;
    }
    case 2: // a whole frame from the relay
        reader().handleFrame(bytes);
        break;
    case 3: { // a structured line
        FuzzedDataProvider in(data + 1, size - 1);
        structuredLine(in);
        break;
    }
    default: { // a relay message frame around the bytes as the body
        const QJsonObject frame{{"op", "message"},
                                {"targetId", "r"},
                                {"objectName", "RC:RichMsg"},
                                {"senderUserId", "42"},
                                {"content", QString::fromUtf8(bytes)}};
        reader().handleFrame(QJsonDocument(frame).toJson(QJsonDocument::Compact));
        break;
    }
    }
    return 0;
}
