/*
 * Keeps the faults set for request paths and turns them from and into their outside form.
 * fromRequest() checks a control request's parameters and builds a Fault, add() queues it, and
 * take() hands it out one request at a time until its count is spent. toJson() describes a fault
 * with what is left of that count. One table ties the kinds to their words in both directions.
 */
#include "sandbox/SandboxFaults.h"

#include "sandbox/SandboxHttp.h"

namespace {

struct KindName {
    SandboxFaults::Kind kind;
    const char *name;
};
// Read by both fromRequest() and toJson(): a kind without a row here could not be asked for and
// would be listed without its "kind".
constexpr KindName kKinds[] = {
    {SandboxFaults::Kind::Envelope, "envelope"}, {SandboxFaults::Kind::Status, "status"},
    {SandboxFaults::Kind::Garbage, "garbage"},   {SandboxFaults::Kind::NoAnswer, "no-answer"},
    {SandboxFaults::Kind::Delay, "delay"},       {SandboxFaults::Kind::Slow, "slow"},
};

// A whole number parameter, or fallback when absent; false when present but not a number.
bool intParam(const SandboxRequest &request, const QString &name, int fallback, int *out) {
    // Present but empty, as in "count=", is no number either: toInt() fails, and the fallback does
    // not step in.
    if (!request.hasParam(name)) {
        *out = fallback;
        return true;
    }
    bool ok = false;
    *out = request.param(name).toInt(&ok);
    return ok;
}

} // namespace

SandboxFaults::Fault SandboxFaults::Fault::busy(const QString &path, int count) {
    Fault f;
    f.path = path;
    f.code = 100500;
    f.message = QStringLiteral("服务繁忙");
    f.count = count;
    return f;
}

bool SandboxFaults::Fault::matches(const QString &requestPath) const {
    if (path.endsWith(QLatin1Char('*')))
        return requestPath.startsWith(QStringView(path).chopped(1));
    return requestPath == path;
}

QJsonObject SandboxFaults::Fault::toJson() const {
    QJsonObject o{{"path", path}, {"count", count}};
    for (const KindName &k : kKinds)
        if (k.kind == kind)
            o.insert("kind", QLatin1String(k.name));
    switch (kind) {
    case Kind::Envelope:
        o.insert("code", code);
        o.insert("message", message);
        break;
    case Kind::Status:
        o.insert("status", status);
        break;
    case Kind::Delay:
        o.insert("ms", delay_ms);
        break;
    case Kind::Slow:
        o.insert("ms", delay_ms);
        o.insert("bytesPerSecond", bytesPerSecond);
        break;
    case Kind::Garbage:
    case Kind::NoAnswer:
        break;
    }
    return o;
}

// The checks run in order and the first to fail sets `problem`. The numbers are parsed whatever
// the kind, so a malformed "ms" refuses an envelope fault too, while a code of 0 or a missing pace
// matters only to the kind that uses it.
std::optional<SandboxFaults::Fault> SandboxFaults::Fault::fromRequest(const SandboxRequest &request,
                                                                      QString *problem) {
    Fault f;
    f.path = request.param(QStringLiteral("path"));
    if (!f.path.startsWith(QLatin1Char('/'))) {
        *problem = QStringLiteral("path must start with /");
        return std::nullopt;
    }
    const QString kind = request.param(QStringLiteral("kind"));
    const auto known = std::find_if(std::begin(kKinds), std::end(kKinds),
                                    [&](const KindName &k) { return kind == QLatin1String(k.name); });
    if (known == std::end(kKinds)) {
        *problem = QStringLiteral("kind must be envelope, status, garbage, no-answer, delay or slow");
        return std::nullopt;
    }
    f.kind = known->kind;
    f.message = request.param(QStringLiteral("message"));
    if (f.message.isEmpty())
        f.message = QStringLiteral("服务器开小差了");
    if (!intParam(request, QStringLiteral("count"), 1, &f.count) || f.count < 1) {
        *problem = QStringLiteral("count must be a number of at least 1");
        return std::nullopt;
    }
    if (!intParam(request, QStringLiteral("code"), 500, &f.code) ||
        (f.kind == Kind::Envelope && f.code == 0)) {
        *problem = QStringLiteral("code must be a number other than 0");
        return std::nullopt;
    }
    if (!intParam(request, QStringLiteral("status"), 500, &f.status) || f.status < 100 || f.status > 599) {
        *problem = QStringLiteral("status must be an HTTP status");
        return std::nullopt;
    }
    if (!intParam(request, QStringLiteral("ms"), 1000, &f.delay_ms) || f.delay_ms < 0 ||
        f.delay_ms > 600000) {
        *problem = QStringLiteral("ms must be 0 to 600000");
        return std::nullopt;
    }
    if (!intParam(request, QStringLiteral("bytesPerSecond"), 0, &f.bytesPerSecond) ||
        (f.kind == Kind::Slow && f.bytesPerSecond < 1)) {
        *problem = QStringLiteral("bytesPerSecond must be a number of at least 1");
        return std::nullopt;
    }
    return f;
}

std::optional<SandboxFaults::Fault> SandboxFaults::take(const QString &path) {
    for (auto it = m_faults.begin(); it != m_faults.end(); ++it) {
        if (!it->matches(path))
            continue;
        // Copied before the count goes down, because erase() destroys the stored fault. With a
        // count of 3, three calls each return a copy with count 1, leaving 2, then 1, then no
        // entry.
        Fault f = *it;
        if (--it->count <= 0)
            m_faults.erase(it);
        f.count = 1;
        return f;
    }
    return std::nullopt;
}
