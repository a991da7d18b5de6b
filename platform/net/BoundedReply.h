#pragma once

#include <QByteArray>
#include <QList>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <functional>

class QHttpMultiPart;

namespace net {

// What one request may take: its body's size, the longest silence and the longest whole time.
struct ReplyLimits {
    qint64 maxBytes = 4 * 1024 * 1024;
    int silenceMs = 30000;
    int deadlineMs = 30000;
};

// Why a reply was cut short by its limits, if it was.
enum class ReplyCut {
    None,
    TooLarge, // declared or counted longer than maxBytes
    TimedOut, // silent for silenceMs, or still running after deadlineMs
};

// What a cut-short reply's failure says: "The reply is larger than 4 MiB." or "The request timed
// out."; empty for ReplyCut::None.
QString describe(ReplyCut cut, qint64 maxBytes);

// The body of a finished reply as it came, in pieces (joining them is the caller's choice, on
// whichever thread suits), and why it was cut short. Empty when the reply failed.
struct BoundedBody {
    QList<QByteArray> pieces;
    qint64 size = 0;
    ReplyCut cut = ReplyCut::None;
    QByteArray joined() &&;
};

// Issues every request the client makes over HTTP and bounds what its reply may cost: the
// network layer's read buffer is limited before the first byte can arrive, the body is taken
// in as it comes and counted, a declared or counted length over the limit ends the request,
// and the deadline ends it however steadily the body keeps flowing. Nothing holds more than
// the limit plus the read buffer.
//
// `done` runs once, on the main thread, with the finished reply (already given to deleteLater)
// and what it brought; never after `context` is gone. The returned reply can be aborted; `done`
// then runs with the reply's cancel error.
class BoundedReply {
public:
    using Done = std::function<void(QNetworkReply *reply, BoundedBody body)>;

    // verb "GET", "DELETE" or any verb with a body (`body` may be empty: no body is sent for
    // GET and DELETE).
    static QNetworkReply *send(QNetworkAccessManager &network, QNetworkRequest request,
                               const QByteArray &verb, const QByteArray &body, const ReplyLimits &limits,
                               QObject *context, Done done);
    // A multipart POST; the reply takes the multipart.
    static QNetworkReply *postMultipart(QNetworkAccessManager &network, QNetworkRequest request,
                                        QHttpMultiPart *multipart, const ReplyLimits &limits,
                                        QObject *context, Done done);

    // What the network layer buffers of a reply that has not been read yet.
    static constexpr qint64 kReadBufferBytes = 256 * 1024;

private:
    static QNetworkRequest prepared(QNetworkRequest request, const ReplyLimits &limits);
    static QNetworkReply *bound(QNetworkReply *reply, const ReplyLimits &limits, QObject *context, Done done);
};

} // namespace net
