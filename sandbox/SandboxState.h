#pragma once

#include <QJsonObject>
#include <QObject>
#include <QString>

class SandboxServer;

// What the stand-in service keeps across restarts: named sections owned by one area each (the
// sessions keep theirs here) and a JSON object per user for balances, follows, messages and
// the like. In-process servers keep it in memory only; zorv-sandbox writes it to a state file
// in its data folder whenever a request changed it, safely: a kill mid-write leaves the
// previous file.
class SandboxState : public QObject {
    Q_OBJECT
public:
    static SandboxState &of(SandboxServer &server);
    explicit SandboxState(QObject *parent = nullptr) : QObject(parent) {}

    // The user's stored object ({} when nothing is stored).
    QJsonObject user(const QString &userId) const;
    void setUser(const QString &userId, const QJsonObject &data);
    QJsonValue userValue(const QString &userId, const QString &key) const { return user(userId).value(key); }
    void setUserValue(const QString &userId, const QString &key, const QJsonValue &value);

    QJsonObject section(const QString &name) const;
    void setSection(const QString &name, const QJsonObject &value);

    // Takes the state from path (unless fresh, which keeps only the service's ports from it; a
    // missing or unreadable file is an empty state)
    // and keeps every later save there.
    void useFile(const QString &path, bool fresh);
    QString filePath() const { return m_path; }
    // Writes the state to its file when it changed since the last write; false when that failed.
    bool save();

private:
    void set(const QString &member, const QString &key, const QJsonValue &value);

    QJsonObject m_root; // {"version": 1, "users": {id: {...}}, "sections": {name: {...}}}
    QString m_path;
    bool m_dirty = false;
};
