#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>

class SandboxServer;

// What the stand-in's web pages were asked for, with the headers of each request, so tests
// can see which identifying headers a page load carried.
class WebPageLog : public QObject {
    Q_OBJECT
public:
    struct Entry {
        QString path;
        QMap<QByteArray, QByteArray> headers; // names in lower case
    };

    static WebPageLog &of(SandboxServer &server);
    explicit WebPageLog(QObject *parent = nullptr) : QObject(parent) {}

    void record(const QString &path, const QMap<QByteArray, QByteArray> &headers);
    const QList<Entry> &entries() const { return m_entries; }
    void clear() { m_entries.clear(); }

signals:
    void recorded();

private:
    static constexpr qsizetype kMaxEntries = 256; // the stand-in runs for hours in demos
    QList<Entry> m_entries;
};
