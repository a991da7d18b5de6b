#include "platform/net/BoundedReply.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QHttpMultiPart>
#include <QPointer>
#include <QTimer>

#include <memory>

namespace net {

QByteArray BoundedBody::joined() && {
    if (pieces.size() == 1)
        return std::move(pieces.first());
    QByteArray body;
    body.reserve(size);
    for (QByteArray &piece : pieces) {
        body.append(piece);
        piece = QByteArray(); // each piece goes as soon as it is copied
    }
    pieces.clear();
    return body;
}

QString describe(ReplyCut cut, qint64 maxBytes) {
    switch (cut) {
    case ReplyCut::TooLarge:
        return maxBytes >= 1024 * 1024 && maxBytes % (1024 * 1024) == 0
                   ? QStringLiteral("The reply is larger than %1 MiB.").arg(maxBytes >> 20)
                   : QStringLiteral("The reply is larger than %1 bytes.").arg(maxBytes);
    case ReplyCut::TimedOut:
        return QStringLiteral("The request timed out.");
    case ReplyCut::None:
        break;
    }
    return {};
}

namespace {

// The network layer runs each transfer on a worker of its own and hands it the reply's read
// buffer size only once that worker exists. A GET gets it inside get(); a request with a body,
// and the next request of a followed redirect, gets it in a later turn of the event loop, and
// a size set before then is dropped: the worker then reads whatever the peer sends as fast as
// it comes. So the size is set now, and again right after the queued start, which runs before
// anything of the transfer has happened (its request is not even written yet).
void limitReadBuffer(QNetworkReply *reply) {
    reply->setReadBufferSize(BoundedReply::kReadBufferBytes);
    QMetaObject::invokeMethod(
        reply,
        [reply] {
            if (!reply->isFinished())
                reply->setReadBufferSize(BoundedReply::kReadBufferBytes);
        },
        Qt::QueuedConnection);
}

struct State {
    BoundedBody body;
    QElapsedTimer clock;
    bool done = false;
};

} // namespace

QNetworkRequest BoundedReply::prepared(QNetworkRequest request, const ReplyLimits &limits) {
    request.setTransferTimeout(limits.silenceMs);
    // An HTTP/2 stream takes no notice of the read buffer size: the bound needs HTTP/1.1.
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    return request;
}

QNetworkReply *BoundedReply::send(QNetworkAccessManager &network, QNetworkRequest request,
                                  const QByteArray &verb, const QByteArray &body, const ReplyLimits &limits,
                                  QObject *context, Done done) {
    request = prepared(std::move(request), limits);
    QNetworkReply *reply = nullptr;
    if (verb == "GET")
        reply = network.get(request);
    else if (verb == "DELETE" && body.isEmpty())
        reply = network.deleteResource(request);
    else
        reply = network.sendCustomRequest(request, verb, body);
    return bound(reply, limits, context, std::move(done));
}

QNetworkReply *BoundedReply::postMultipart(QNetworkAccessManager &network, QNetworkRequest request,
                                           QHttpMultiPart *multipart, const ReplyLimits &limits,
                                           QObject *context, Done done) {
    QNetworkReply *reply = network.post(prepared(std::move(request), limits), multipart);
    multipart->setParent(reply);
    return bound(reply, limits, context, std::move(done));
}

QNetworkReply *BoundedReply::bound(QNetworkReply *reply, const ReplyLimits &limits, QObject *context,
                                   Done done) {
    limitReadBuffer(reply);
    QObject::connect(reply, &QNetworkReply::redirected, reply, [reply] { limitReadBuffer(reply); });

    auto state = std::make_shared<State>();
    state->clock.start();
    const qint64 maxBytes = limits.maxBytes;
    const int deadlineMs = limits.deadlineMs;
    const auto cutShort = [reply, state](ReplyCut why) {
        if (state->body.cut != ReplyCut::None || reply->isFinished())
            return;
        state->body.cut = why;
        state->body.pieces.clear();
        state->body.size = 0;
        reply->abort(); // finishes the reply at once
    };
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, cutShort, maxBytes] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > maxBytes)
            cutShort(ReplyCut::TooLarge);
    });
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, state, cutShort, maxBytes, deadlineMs] {
        if (state->body.cut != ReplyCut::None)
            return;
        QByteArray piece = reply->readAll();
        if (!piece.isEmpty()) {
            state->body.size += piece.size();
            state->body.pieces.append(std::move(piece));
        }
        if (state->body.size > maxBytes)
            cutShort(ReplyCut::TooLarge);
        // Checked here as well as by the timer: a main thread kept busy by a
        // flood of data must still end the request on time.
        else if (state->clock.elapsed() > deadlineMs)
            cutShort(ReplyCut::TimedOut);
    });
    // The transfer time-out only notices silence; a reply that drips a byte now and then is
    // ended here.
    QTimer::singleShot(deadlineMs, reply, [cutShort] { cutShort(ReplyCut::TimedOut); });
    QObject::connect(reply, &QNetworkReply::finished, context,
                     [reply, state, maxBytes, done = std::move(done)] {
                         if (state->done)
                             return;
                         state->done = true;
                         reply->deleteLater();
                         if (state->body.cut == ReplyCut::None && reply->error() == QNetworkReply::NoError) {
                             QByteArray rest = reply->readAll();
                             if (!rest.isEmpty()) {
                                 state->body.size += rest.size();
                                 state->body.pieces.append(std::move(rest));
                             }
                             if (state->body.size > maxBytes) {
                                 state->body.cut = ReplyCut::TooLarge;
                                 state->body.pieces.clear();
                                 state->body.size = 0;
                             }
                         }
                         if (reply->error() != QNetworkReply::NoError && state->body.cut == ReplyCut::None) {
                             state->body.pieces.clear();
                             state->body.size = 0;
                         }
                         if (done)
                             done(reply, std::move(state->body));
                     });
    // A reply whose receiver went before it finished is let go.
    // (Its destructors have run by then: `done` must not run at all.)
    if (context != reply)
        QObject::connect(context, &QObject::destroyed, reply, [reply, state] {
            state->done = true;
            reply->abort();
            reply->deleteLater();
        });
    return reply;
}

} // namespace net
