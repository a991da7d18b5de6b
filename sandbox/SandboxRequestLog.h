#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QMap>
#include <QObject>
#include <QString>

#include <deque>

struct SandboxRequest;

// Every HTTP request the stand-in service received, newest last, bounded so a stand-in that
// runs for hours keeps a flat footprint. Tests read it in process or over GET
// "/sandbox/requests".
class SandboxRequestLog : public QObject {
    Q_OBJECT
public:
    struct Entry {
        quint64 seq = 0;
        qint64 time_ms = 0; // since the epoch
        QByteArray method;
        QString path;
        QJsonObject params;                   // query items and the members of a JSON body
        QMap<QByteArray, QByteArray> headers; // names in lower case
        int status = 0;                       // 0 while unanswered
        qint64 elapsed_ms = -1;               // from arrival to answer
        int connection = 0;                   // the TCP connection's number (SandboxRequest)

        QJsonObject toJson() const;
    };

    static constexpr size_t kMaxEntries = 2000;

    explicit SandboxRequestLog(QObject *parent = nullptr) : QObject(parent) {}

    // Returns the entry's sequence number, for answered().
    quint64 record(const SandboxRequest &request);
    void answered(quint64 seq, int status, qint64 elapsed_ms);

    // All entries, or those of one path, oldest first.
    QList<Entry> entries(const QString &path = QString()) const;
    int count(const QString &path) const;
    void clear() { m_entries.clear(); }

    // Runs the event loop until the log holds at least `count` requests of `path` (clear it
    // first to wait for new ones) or timeout_ms passes; says whether they came.
    bool waitFor(const QString &path, int count = 1, int timeout_ms = 5000);

signals:
    void recorded();

private:
    std::deque<Entry> m_entries;
    quint64 m_nextSeq = 1;
};
