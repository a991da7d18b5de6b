#include "sandbox/SandboxHttp.h"
#include "sandbox/SandboxRoutes.h"
#include "sandbox/SandboxServer.h"
#include "sandbox/StreamService.h"

#include <QHash>

// Test controls for the player, until cleared:
//   POST /sandbox/player/playurl  room_id (none: every room), answer = 121000 | 121001 | 121002 |
//        "closed" (addresses on a port nobody listens on) | "loop" (addresses that redirect to
//        themselves, GET /sandbox/player/loop) | "first" (only the first quality is
//        offered, as after a change of the broadcast's settings) | "empty" (code 0 and no
//        address at all) | "clear"
//   POST /sandbox/player/stream   room_id (none: every room), stall = 1 | 0 (the live streams stop
//        delivering, or go on); with a room_id also end = 1 | 0 (the room's broadcast ends: its
//        viewers are cut off, its streams answer 404 and its address answers 121000; 0 goes live
//        again)
namespace {

// Per service, so that services started side by side in one test process do not meet.
class PlayerControlState : public QObject {
public:
    explicit PlayerControlState(QObject *parent) : QObject(parent) {
        setObjectName(QStringLiteral("PlayerControlState"));
    }
    QHash<QString, QString> answers; // room id ("" for every room) -> answer
};

PlayerControlState *stateOf(SandboxServer &server) {
    auto *state = server.findChild<PlayerControlState *>(QStringLiteral("PlayerControlState"));
    return state ? state : new PlayerControlState(&server);
}

const QString kClosedPort = QStringLiteral("closed");
const QString kRedirectLoop = QStringLiteral("loop");
const QString kLoopPath = QStringLiteral("/sandbox/player/loop");
const QString kFirstQuality = QStringLiteral("first");
const QString kNoAddress = QStringLiteral("empty");

} // namespace

QString playUrlOverride(SandboxServer &server, const QString &roomId) {
    const PlayerControlState *state = stateOf(server);
    return state->answers.value(roomId, state->answers.value(QString()));
}

bool rewritesAddresses(const QString &answer) {
    return answer == kClosedPort || answer == kRedirectLoop;
}

QJsonObject rewrittenStreams(const QString &answer, const QJsonObject &streams) {
    QJsonObject out = streams;
    QJsonObject video = streams.value(QLatin1String("video")).toObject();
    for (auto it = video.begin(); it != video.end(); ++it) {
        QUrl url(it.value().toString());
        if (answer == kClosedPort) {
            url.setPort(9); // discard: nothing listens there on loopback
        } else if (answer == kRedirectLoop) {
            url.setQuery(QStringLiteral("stream=") + url.path());
            url.setPath(kLoopPath);
        }
        it.value() = url.toString();
    }
    out.insert(QStringLiteral("video"), video);
    return out;
}

bool isFirstQualityAnswer(const QString &answer) {
    return answer == kFirstQuality;
}

bool isNoAddressAnswer(const QString &answer) {
    return answer == kNoAddress;
}

bool setPlayUrlAnswer(SandboxServer &server, const QString &roomId, const QString &answer) {
    PlayerControlState *state = stateOf(server);
    if (answer == QLatin1String("clear"))
        state->answers.remove(roomId);
    else if (rewritesAddresses(answer) || answer == kFirstQuality || answer == kNoAddress ||
             QStringList{"121000", "121001", "121002"}.contains(answer))
        state->answers.insert(roomId, answer);
    else
        return false;
    return true;
}

void installPlayerControls(SandboxServer &server) {
    server.http().route(
        QStringLiteral("/sandbox/player/playurl"), [&server](const SandboxRequest &req, SandboxReply reply) {
            if (!setPlayUrlAnswer(server, req.param(QStringLiteral("room_id")),
                                  req.param(QStringLiteral("answer")))) {
                reply.sendJson(Envelope::error(
                    100001,
                    QStringLiteral("answer: 121000, 121001, 121002, closed, loop, first, empty or clear")));
                return;
            }
            reply.sendJson(Envelope::ok());
        });
    server.http().route(kLoopPath, [](const SandboxRequest &req, SandboxReply reply) {
        reply.redirect((kLoopPath + u'?' + req.query.toString(QUrl::FullyEncoded)).toUtf8());
    });
    server.http().route(
        QStringLiteral("/sandbox/player/stream"), [&server](const SandboxRequest &req, SandboxReply reply) {
            StreamService *streams = StreamService::of(server);
            if (!streams) {
                reply.sendJson(Envelope::error(100001, QStringLiteral("no live streams")));
                return;
            }
            const QString roomId = req.param(QStringLiteral("room_id"));
            const QString stall = req.param(QStringLiteral("stall"));
            const QString end = req.param(QStringLiteral("end"));
            const QStringList flags{QStringLiteral("0"), QStringLiteral("1")};
            if ((stall.isEmpty() && end.isEmpty()) || (!stall.isEmpty() && !flags.contains(stall)) ||
                (!end.isEmpty() && (!flags.contains(end) || roomId.isEmpty()))) {
                reply.sendJson(
                    Envelope::error(100001, QStringLiteral("stall = 1 or 0; end = 1 or 0 with a room_id")));
                return;
            }
            if (!stall.isEmpty()) {
                if (roomId.isEmpty())
                    streams->setPaused(stall == QLatin1String("1"));
                else
                    streams->setRoomPaused(roomId, stall == QLatin1String("1"));
            }
            if (!end.isEmpty()) {
                const bool ended = end == QLatin1String("1");
                streams->setRoomEnded(roomId, ended);
                PlayerControlState *state = stateOf(server);
                if (ended)
                    state->answers.insert(roomId, QStringLiteral("121000"));
                else if (state->answers.value(roomId) == QLatin1String("121000"))
                    state->answers.remove(roomId);
            }
            reply.sendJson(Envelope::ok());
        });
}
