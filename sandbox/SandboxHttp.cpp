/*
 * Turns each HTTP request into a SandboxRequest and finds the fault or handler that answers it.
 * handleRequest() logs the request and takes a matching fault; dispatch() tries an exact route,
 * then the longest prefix. A reply is a handle on a shared State, so a handler may keep a copy and
 * answer later; when the last copy goes without an answer, the State reports status 0. Outcomes
 * come back through State::answered() and the tracker to SandboxHttp::answered(), which completes
 * the log entry. Slow answers pass through a SandboxPacer on their way to the socket.
 */
#include "sandbox/SandboxHttp.h"

#include "sandbox/SandboxRequestLog.h"

#include <QHttpServerRequest>
#include <QJsonDocument>
#include <QTimer>

#include <cstdio>

// The dispatcher as its replies see it; gone (and the replies quiet) once the server goes.
struct SandboxReplyTracker {
    // A plain pointer is enough: SandboxHttp holds the lasting strong reference to this tracker
    // and drops it in its destructor, so a reply that can still lock its weak pointer finds the
    // server alive.
    SandboxHttp *http;
    void answered(const SandboxReply::State &state, int status) { http->answered(state, status); }
    QByteArray rewrite(const QByteArray &body) { return http->rewriteAddresses(body); }
};

namespace {
// The service's own addresses as the sample data and the state write them: without a port.
constexpr char kPortless[] = "http://127.0.0.1/";
// Reading the log is not itself logged.
const QString kLogPath = QStringLiteral("/sandbox/requests");
// Requests held by "no-answer" faults, at most; the oldest are let go.
constexpr size_t kMaxUnanswered = 256;
// A body no JSON, text or picture decoder accepts, cut off mid-member.
constexpr char kGarbage[] = "\x00\xff\xfe<garbage>{\"error\":0,\"data\":{\"li";
// How often a paced answer lets its next bytes out.
constexpr int kPaceTick_ms = 10;
// Where a connection keeps its number.
constexpr char kConnectionNumber[] = "sandboxConnection";
} // namespace

QJsonObject SandboxRequest::json() const {
    return QJsonDocument::fromJson(body).object();
}

bool SandboxRequest::hasParam(const QString &name) const {
    return query.hasQueryItem(name) || json().contains(name);
}

// The query wins over the body. A whole JSON number keeps its 64-bit digits, a fractional one is
// cut towards zero (2.7 gives "2"), and null, an array or an object gives empty text although
// hasParam() says yes.
QString SandboxRequest::param(const QString &name) const {
    if (query.hasQueryItem(name))
        return query.queryItemValue(name, QUrl::FullyDecoded);
    const QJsonValue v = json().value(name);
    if (v.isString())
        return v.toString();
    if (v.isDouble())
        return QString::number(v.toInteger(qint64(v.toDouble())));
    if (v.isBool())
        return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    return {};
}

SandboxPacer::SandboxPacer(QTcpSocket *socket, int bytesPerSecond)
    : QObject(socket), m_socket(socket), m_bytesPerSecond(std::max(1, bytesPerSecond)) {
    m_timer.setInterval(kPaceTick_ms);
    connect(&m_timer, &QTimer::timeout, this, [this] { tick(); });
    connect(socket, &QTcpSocket::disconnected, this, [this] { drop(); });
}

void SandboxPacer::write(const QByteArray &bytes, std::function<void()> written) {
    if (m_socket->state() != QAbstractSocket::ConnectedState)
        return;
    if (m_queue.empty()) {
        // A link's pace, not a bucket of saved-up time: an idle spell earns no burst.
        m_since.start();
        m_sentSince = 0;
        m_timer.start();
    }
    m_queue.push_back({bytes, 0, std::move(written)});
    m_pending += bytes.size();
}

void SandboxPacer::tick() {
    if (m_socket->state() != QAbstractSocket::ConnectedState)
        return drop();
    // What the rate allows since the queue last started, less what went: at 1000 bytes a second,
    // 50 ms in and with 20 sent, 50 * 1000 / 1000 - 20 = 30 may go now. Counting from one start
    // time, not tick by tick, keeps a low rate from being rounded down to nothing each time.
    qint64 budget = m_since.elapsed() * m_bytesPerSecond / 1000 - m_sentSince;
    while (budget > 0 && !m_queue.empty()) {
        Piece &piece = m_queue.front();
        const qsizetype n = qsizetype(std::min<qint64>(budget, piece.bytes.size() - piece.sent));
        m_socket->write(piece.bytes.constData() + piece.sent, n);
        piece.sent += n;
        m_sentSince += n;
        m_pending -= n;
        budget -= n;
        if (piece.sent < piece.bytes.size())
            break;
        // Moved out before the pop, as `piece` refers into the queue and is gone after it; the
        // callback then finds the queue already without its piece.
        const std::function<void()> written = std::move(piece.written);
        m_queue.pop_front();
        if (written)
            written();
    }
    if (m_queue.empty())
        m_timer.stop();
}

void SandboxPacer::drop() {
    m_timer.stop();
    m_queue.clear(); // the pieces' replies go unanswered
    m_pending = 0;
}

SandboxReply::SandboxReply(QHttpServerResponder &&responder)
    : m_state(std::make_shared<State>(std::move(responder))) {}

// Tests `logged`, not `sent`: a paced answer counts as sent from its start, and one cut off
// halfway must still be logged as unanswered.
SandboxReply::State::~State() {
    if (!logged)
        answered(0);
}

void SandboxReply::State::answered(int status) {
    sent = logged = true;
    if (const auto tracker = this->tracker.lock())
        tracker->answered(*this, status);
}

SandboxPacer *SandboxReply::State::pacer() {
    if (!paced && socket)
        paced = new SandboxPacer(socket, bytesPerSecond);
    return paced;
}

void SandboxReply::send(const QByteArray &body, const QByteArray &contentType, int status) {
    if (m_state->sent)
        return;
    if (!m_state->socket || m_state->socket->state() != QAbstractSocket::ConnectedState) {
        m_state->answered(0); // the client left before its answer was ready
        return;
    }
    // Rewritten before the head is built, because the port makes the body longer and
    // Content-Length has to count the final bytes.
    const auto tracker = m_state->tracker.lock();
    const bool json = contentType.startsWith("application/json");
    const QByteArray payload = tracker && json ? tracker->rewrite(body) : body;
    if (m_state->bytesPerSecond <= 0) {
        m_state->responder.write(payload, contentType, QHttpServerResponder::StatusCode(status));
        m_state->answered(status);
        return;
    }
    // Blocks a second send while the bytes trickle out; `logged` stays false until the callback
    // below runs.
    m_state->sent = true;
    const QByteArray head = "HTTP/1.1 " + QByteArray::number(status) + (status < 400 ? " OK" : " Error") +
                            "\r\nContent-Type: " + contentType +
                            "\r\nContent-Length: " + QByteArray::number(payload.size()) + "\r\n\r\n";
    // The callback's copy of the state keeps it alive until the last byte. It runs inside the
    // pacer's own tick(), hence deleteLater() and not an immediate delete.
    SandboxPacer *pacer = m_state->pacer();
    pacer->write(head + payload, [state = m_state, status, pacer] {
        state->answered(status);
        pacer->deleteLater(); // the connection may carry unpaced answers next
    });
}

void SandboxReply::redirect(const QByteArray &location) {
    if (m_state->sent)
        return;
    if (!m_state->socket || m_state->socket->state() != QAbstractSocket::ConnectedState) {
        m_state->answered(0);
        return;
    }
    m_state->responder.write({{"Location", location}, {"Content-Length", "0"}},
                             QHttpServerResponder::StatusCode::Found);
    m_state->answered(302);
}

// Leaves `sent` alone and adds no HTTP head: a streaming handler has to write its own and call
// markStreamed(), without which the reply ends up logged as unanswered.
void SandboxReply::stream(const QByteArray &bytes) {
    QTcpSocket *socket = m_state->socket;
    if (!socket)
        return;
    if (m_state->bytesPerSecond > 0)
        m_state->pacer()->write(bytes);
    else
        socket->write(bytes);
}

qint64 SandboxReply::streamBacklog() const {
    if (!m_state->socket)
        return 0;
    return m_state->socket->bytesToWrite() + (m_state->paced ? m_state->paced->pending() : 0);
}

void SandboxReply::markStreamed(int status) {
    if (!m_state->sent)
        m_state->answered(status);
}

QTcpSocket *SandboxReply::socket() const {
    return m_state->socket;
}

void SandboxReply::sendJson(const QJsonObject &object, int status) {
    send(QJsonDocument(object).toJson(QJsonDocument::Compact), "application/json", status);
}

QJsonObject Envelope::ok(const QJsonValue &data) {
    return QJsonObject{{"error", 0}, {"msg", ""}, {"show", false}, {"data", data}};
}

QJsonObject Envelope::error(int code, const QString &msg, bool show) {
    return QJsonObject{{"error", code}, {"msg", msg}, {"show", show}};
}

SandboxHttp::SandboxHttp(QObject *parent)
    : QAbstractHttpServer(parent), m_log(new SandboxRequestLog(this)),
      m_tracker(std::make_shared<SandboxReplyTracker>(SandboxReplyTracker{this})) {}

SandboxHttp::~SandboxHttp() {
    // Replies still held by routes go quietly from here on.
    m_tracker.reset();
}

void SandboxHttp::route(const QString &path, Handler handler) {
    m_routes.insert(path, std::move(handler));
}

void SandboxHttp::routePrefix(const QString &prefix, Handler handler) {
    m_prefixRoutes.insert(prefix, std::move(handler));
}

bool SandboxHttp::handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) {
    SandboxRequest req;
    switch (request.method()) {
    case QHttpServerRequest::Method::Get:
        req.method = "GET";
        break;
    case QHttpServerRequest::Method::Post:
        req.method = "POST";
        break;
    case QHttpServerRequest::Method::Put:
        req.method = "PUT";
        break;
    case QHttpServerRequest::Method::Delete:
        req.method = "DELETE";
        break;
    case QHttpServerRequest::Method::Patch:
        req.method = "PATCH";
        break;
    case QHttpServerRequest::Method::Head:
        req.method = "HEAD";
        break;
    default:
        req.method = "OTHER";
        break;
    }
    req.path = request.url().path(QUrl::FullyDecoded);
    req.query = request.query();
    for (const auto &[name, value] : request.headers())
        req.headers.insert(name.toLower(), value);
    req.body = request.body();
    // The number is stored on the socket itself, so further requests on a kept-open connection get
    // the same one; without a socket it stays 0.
    if (socket) {
        QVariant number = socket->property(kConnectionNumber);
        if (!number.isValid()) {
            number = ++m_connections;
            socket->setProperty(kConnectionNumber, number);
        }
        req.connection = number.toInt();
    }

    SandboxReply reply(makeResponder(request, socket));
    reply.m_state->tracker = m_tracker;
    reply.m_state->method = req.method;
    reply.m_state->path = req.path;
    reply.m_state->clock.start();
    if (req.path != kLogPath)
        reply.m_state->seq = m_log->record(req);
    // The test controls themselves never misbehave.
    if (!req.path.startsWith(QLatin1String("/sandbox/"))) {
        // Envelope, status, garbage and no-answer faults end the request here, so neither its
        // handler nor the after-request hook runs; delay and slow ones reach dispatch() later.
        if (const auto fault = m_faults.take(req.path)) {
            applyFault(*fault, req, reply);
            return true;
        }
    }
    dispatch(req, reply);
    return true;
}

void SandboxHttp::dispatch(const SandboxRequest &req, SandboxReply reply) {
    Handler handler = m_routes.value(req.path);
    if (!handler) {
        // With "/a/" and "/a/b/" registered, "/a/b/c" meets "/a/b/" first on this walk from the
        // end.
        for (auto it = m_prefixRoutes.cend(); it != m_prefixRoutes.cbegin();) {
            --it; // reverse order: a longer prefix sorts after its shorter ones
            if (req.path.startsWith(it.key())) {
                handler = it.value();
                break;
            }
        }
    }
    if (!handler)
        reply.sendJson(Envelope::error(404, QStringLiteral("no such path"), false));
    else
        handler(req, reply);
    // Runs once the handler has returned, even if it kept the reply and has not answered yet.
    if (m_afterRequest)
        m_afterRequest(req);
}

void SandboxHttp::applyFault(const SandboxFaults::Fault &fault, const SandboxRequest &request,
                             SandboxReply reply) {
    using Kind = SandboxFaults::Kind;
    switch (fault.kind) {
    case Kind::Envelope:
        reply.sendJson(Envelope::error(fault.code, fault.message));
        break;
    case Kind::Status:
        reply.send("fault: HTTP " + QByteArray::number(fault.status) + '\n', "text/plain", fault.status);
        break;
    case Kind::Garbage:
        // The length is given because the text starts with a zero byte, at which a plain C string
        // would end; the 1 taken off is the terminator.
        reply.send(QByteArray(kGarbage, sizeof kGarbage - 1), "application/json");
        break;
    case Kind::NoAnswer:
        if (m_unanswered.size() >= kMaxUnanswered)
            m_unanswered.pop_front();
        m_unanswered.push_back(reply);
        break;
    case Kind::Delay:
    case Kind::Slow:
        reply.m_state->bytesPerSecond = fault.kind == Kind::Slow ? fault.bytesPerSecond : 0;
        // Goes straight to dispatch(), so the same request cannot use up a second fault. With
        // `this` as the timer's context, nothing fires once the server is gone.
        QTimer::singleShot(fault.delay_ms, this, [this, request, reply] { dispatch(request, reply); });
        break;
    }
}

void SandboxHttp::answered(const SandboxReply::State &state, int status) {
    const qint64 elapsed_ms = state.clock.isValid() ? state.clock.elapsed() : -1;
    if (state.seq)
        m_log->answered(state.seq, status, elapsed_ms);
    if (m_consoleLog) {
        const QByteArray path = state.path.toUtf8();
        if (status)
            std::fprintf(stderr, "%s %s %d %lld ms\n", state.method.constData(), path.constData(), status,
                         static_cast<long long>(elapsed_ms));
        else
            std::fprintf(stderr, "%s %s no answer %lld ms\n", state.method.constData(), path.constData(),
                         static_cast<long long>(elapsed_ms));
        std::fflush(stderr);
    }
}

// The base ends in a slash, so a leading one is cut: "/static/a.jpg" and "static/a.jpg" give the
// same address.
QString sandboxAddress(const QString &path) {
    return QString::fromLatin1(kPortless) + (path.startsWith(QLatin1Char('/')) ? path.mid(1) : path);
}

// The ported base is kept from the first call that finds a listening port; before that the text
// comes back unchanged and nothing is stored. An address that already has a port shows ':' where
// the pattern wants '/', so a second pass changes nothing.
QByteArray SandboxHttp::rewriteAddresses(QByteArray body) {
    if (m_ported.isEmpty()) {
        const QList<quint16> ports = serverPorts();
        if (ports.isEmpty())
            return body;
        m_ported = "http://127.0.0.1:" + QByteArray::number(ports.first()) + '/';
    }
    return body.replace(QByteArrayView(kPortless), m_ported);
}

// This reply gets no tracker, so it is neither logged nor has its addresses rewritten.
void SandboxHttp::missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) {
    SandboxReply reply(makeResponder(request, socket));
    reply.sendJson(Envelope::error(404, QStringLiteral("no such path"), false));
}
