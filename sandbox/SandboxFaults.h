#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

struct SandboxRequest;

// Misbehaviour a test asks of the stand-in service: the next `count` requests of a path get a
// service error, an HTTP status, a body that is no JSON, no answer at all, their real answer
// late, or their real answer late and then slowly, as over a slow link. Set over POST
// "/sandbox/fault" or in process; the dispatcher applies them to every route.
class SandboxFaults {
public:
    enum class Kind { Envelope, Status, Garbage, NoAnswer, Delay, Slow };

    struct Fault {
        QString path; // exact, or a prefix when it ends with '*'
        Kind kind = Kind::Envelope;
        int code = 0;           // Envelope: the envelope's "error"
        QString message;        // Envelope: its "msg"
        int status = 500;       // Status: the HTTP status
        int delay_ms = 0;       // Delay and Slow: how long the answer is held
        int count = 1;          // requests it applies to
        int bytesPerSecond = 0; // Slow: the pace at which the answer then goes out

        // The service's busy answer (100500 "服务繁忙", its words to be shown) to the next `count`
        // requests of a path.
        static Fault busy(const QString &path, int count);

        bool matches(const QString &requestPath) const;
        QJsonObject toJson() const;
        // From the control's parameters; nothing (and the reason) when they do not make a fault.
        static std::optional<Fault> fromRequest(const SandboxRequest &request, QString *problem);
    };

    void add(const Fault &fault) { m_faults.append(fault); }
    void clear() { m_faults.clear(); }
    const QList<Fault> &active() const { return m_faults; }

    // The fault the next request of this path gets, used up by one; the oldest matching fault
    // goes first.
    std::optional<Fault> take(const QString &path);

private:
    QList<Fault> m_faults;
};
