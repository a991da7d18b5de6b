/*
 * Keeps the received requests in a bounded queue for tests to list, count and wait on. A request
 * enters through record() with status 0, and the number returned there lets answered() fill in the
 * outcome later. Each arrival emits recorded(), which wakes waitFor().
 */
#include "sandbox/SandboxRequestLog.h"

#include "sandbox/SandboxHttp.h"

#include <QDateTime>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>

QJsonObject SandboxRequestLog::Entry::toJson() const {
    QJsonObject h;
    for (auto it = headers.cbegin(); it != headers.cend(); ++it)
        h.insert(QString::fromLatin1(it.key()), QString::fromUtf8(it.value()));
    QJsonObject o{{"seq", qint64(seq)}, {"time", time_ms},         {"method", QString::fromLatin1(method)},
                  {"path", path},       {"params", params},        {"headers", h},
                  {"status", status},   {"connection", connection}};
    // Left out while the request is unanswered, since elapsed_ms is then still -1.
    if (elapsed_ms >= 0)
        o.insert("elapsed_ms", elapsed_ms);
    return o;
}

quint64 SandboxRequestLog::record(const SandboxRequest &request) {
    Entry e;
    e.seq = m_nextSeq++;
    e.time_ms = QDateTime::currentMSecsSinceEpoch();
    e.method = request.method;
    e.path = request.path;
    e.params = request.json();
    // Query items go in after the body's members, so a query item replaces a body member of the
    // same name.
    for (const auto &item : request.query.queryItems(QUrl::FullyDecoded))
        e.params.insert(item.first, item.second);
    e.headers = request.headers;
    e.connection = request.connection;
    // Dropping first keeps the size at 2000 at most: request 2001 pushes out request 1.
    if (m_entries.size() >= kMaxEntries)
        m_entries.pop_front();
    m_entries.push_back(std::move(e));
    emit recorded();
    return m_entries.back().seq;
}

void SandboxRequestLog::answered(quint64 seq, int status, qint64 elapsed_ms) {
    // Sequence numbers rise with the position, so the entry (if still kept) is found by bisection.
    const auto it = std::lower_bound(m_entries.begin(), m_entries.end(), seq,
                                     [](const Entry &e, quint64 s) { return e.seq < s; });
    // The bisection gives the first number not below seq: with 5 to 2004 kept, a late answer to 3
    // lands on 5 and must not mark it.
    if (it == m_entries.end() || it->seq != seq)
        return;
    it->status = status;
    it->elapsed_ms = elapsed_ms;
}

QList<SandboxRequestLog::Entry> SandboxRequestLog::entries(const QString &path) const {
    QList<Entry> out;
    for (const Entry &e : m_entries)
        if (path.isEmpty() || e.path == path)
            out.append(e);
    return out;
}

int SandboxRequestLog::count(const QString &path) const {
    return int(std::count_if(m_entries.cbegin(), m_entries.cend(),
                             [&](const Entry &e) { return path.isEmpty() || e.path == path; }));
}

bool SandboxRequestLog::waitFor(const QString &path, int wanted, int timeout_ms) {
    if (count(path) >= wanted)
        return true;
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    // With the loop as context the connection ends with this call; otherwise the lambda would
    // outlive the locals it refers to.
    connect(this, &SandboxRequestLog::recorded, &loop, [&] {
        if (count(path) >= wanted)
            loop.quit();
    });
    timer.start(timeout_ms);
    loop.exec();
    return count(path) >= wanted;
}
