#include "sandbox/SandboxHttp.h"
#include "sandbox/SandboxRoutes.h"
#include "sandbox/SandboxServer.h"

#include <QJsonArray>

// "/live/stream/playUrl": the addresses of a room's live test streams, one per quality,
// pointing at this service's own stream endpoints. Most rooms are live; two of the sample
// rooms answer the failures the client must handle, and a room that does not exist answers
// as the service does.
namespace {

struct Quality {
    const char *code; // the stream endpoint's path segment
    const char *title;
};
// In the order the service lists them: the first is what a phone on cellular data plays.
constexpr Quality kQualities[] = {
    {"258", "标清"}, {"259", "高清"}, {"261", "超清"}, {"264", "蓝光"}, {"269", "原画"},
};

const QString kEndedRoom = QStringLiteral("10012");  // broadcast over
const QString kClosedRoom = QStringLiteral("10011"); // room shut down

QJsonObject failure(int status, const QString &msg) {
    return QJsonObject{{"status", status}, {"msg", msg}};
}

QJsonObject streams(const QString &roomId, quint16 httpPort, bool firstOnly = false) {
    const int number = roomId.toInt();
    // Even rooms offer three qualities, odd rooms all five; every third room streams HLS.
    const int offered = firstOnly ? 1 : number % 2 == 0 ? 3 : 5;
    const bool hls = number % 3 == 0;
    const QString base = QStringLiteral("http://127.0.0.1:%1/stream/%2/").arg(httpPort).arg(roomId);
    QJsonObject video;
    QJsonArray qList;
    for (int i = 0; i < offered; ++i) {
        const QString code = QLatin1String(kQualities[i].code);
        const QString title = QString::fromUtf8(kQualities[i].title);
        video.insert(title, base + code + (hls ? QStringLiteral("/index.m3u8") : QStringLiteral(".flv")));
        qList.append(title);
    }
    return QJsonObject{{"status", 0},     {"msg", ""},    {"video", video},
                       {"q_list", qList}, {"expire", 30}, {"screen_pattern", 1}};
}

} // namespace

void installStreamAddressRoutes(SandboxServer &server) {
    server.http().route(QStringLiteral("/live/stream/playUrl"), [&server](const SandboxRequest &request,
                                                                          SandboxReply reply) {
        if (request.header("dev_id").isEmpty()) {
            reply.sendJson(Envelope::error(100003, QStringLiteral("缺少设备标识")));
            return;
        }
        const QString roomId = request.param(QStringLiteral("room_id"));
        if (roomId.isEmpty()) {
            reply.sendJson(Envelope::error(100001, QStringLiteral("缺少参数 room_id")));
            return;
        }
        const QString forced = playUrlOverride(server, roomId);
        if (rewritesAddresses(forced))
            reply.sendJson(Envelope::ok(rewrittenStreams(forced, streams(roomId, server.httpPort()))));
        else if (isNoAddressAnswer(forced))
            reply.sendJson(Envelope::ok(QJsonObject{{"status", 0},
                                                    {"msg", ""},
                                                    {"video", QJsonObject()},
                                                    {"q_list", QJsonArray()},
                                                    {"expire", 30}}));
        else if (!forced.isEmpty() && !isFirstQualityAnswer(forced))
            reply.sendJson(Envelope::ok(failure(forced.toInt(), QStringLiteral("测试应答"))));
        else if (!sampleRoom(roomId))
            reply.sendJson(Envelope::ok(failure(121002, QStringLiteral("房间不存在"))));
        else if (roomId == kClosedRoom)
            reply.sendJson(Envelope::ok(failure(121001, QStringLiteral("房间已关闭"))));
        else if (roomId == kEndedRoom)
            reply.sendJson(Envelope::ok(failure(121000, QStringLiteral("主播已下播"))));
        else
            reply.sendJson(Envelope::ok(streams(roomId, server.httpPort(), isFirstQualityAnswer(forced))));
    });
}
