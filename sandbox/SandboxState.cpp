/*
 * Keeps one JSON tree in memory for a server and, once useFile() has named a path, writes it to
 * disk on save(). Each setter goes through set(), which rebuilds the branch it changes and marks
 * the tree dirty; save() writes nothing until that mark is there. useFile() throws away whatever
 * the tree held, so it has to run before anything is stored that should last.
 */
#include "sandbox/SandboxState.h"

#include "sandbox/SandboxServer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSaveFile>

namespace {
constexpr int kVersion = 1;
const QString kUsers = QStringLiteral("users");
const QString kSections = QStringLiteral("sections");
// What a fresh start keeps: the service's own ports, not anybody's data.
const QStringList kKeptWhenFresh = {QStringLiteral("ports")};
} // namespace

// The new object is a child of the server, so the next call finds it and it is deleted with the
// server.
SandboxState &SandboxState::of(SandboxServer &server) {
    if (auto *existing = server.findChild<SandboxState *>(QString(), Qt::FindDirectChildrenOnly))
        return *existing;
    return *new SandboxState(&server);
}

QJsonObject SandboxState::user(const QString &userId) const {
    return m_root.value(kUsers).toObject().value(userId).toObject();
}

void SandboxState::setUser(const QString &userId, const QJsonObject &data) {
    set(kUsers, userId, data);
}

void SandboxState::setUserValue(const QString &userId, const QString &key, const QJsonValue &value) {
    QJsonObject data = user(userId);
    data.insert(key, value);
    setUser(userId, data);
}

QJsonObject SandboxState::section(const QString &name) const {
    return m_root.value(kSections).toObject().value(name).toObject();
}

void SandboxState::setSection(const QString &name, const QJsonObject &value) {
    set(kSections, name, value);
}

// The objects taken out of m_root are copies, so the changed branch must be inserted back at each
// level. An equal value returns early and spares a write.
void SandboxState::set(const QString &member, const QString &key, const QJsonValue &value) {
    QJsonObject all = m_root.value(member).toObject();
    if (all.value(key) == value)
        return;
    all.insert(key, value);
    m_root.insert(member, all);
    m_dirty = true;
}

void SandboxState::useFile(const QString &path, bool fresh) {
    m_path = path;
    m_root = QJsonObject();
    m_dirty = fresh; // a fresh start replaces what the file held at the first save
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
    // Unparsable text gives a document that is no object, and a missing version reads as 0; both
    // leave the tree empty.
    if (!doc.isObject() || doc.object().value(QLatin1String("version")).toInt() != kVersion) {
        if (!fresh)
            qWarning("zorv-sandbox: %s is not a state file this build reads; starting empty",
                     qPrintable(path));
        return;
    }
    if (!fresh) {
        m_root = doc.object();
        return;
    }
    const QJsonObject sections = doc.object().value(kSections).toObject();
    for (const QString &name : kKeptWhenFresh)
        if (sections.contains(name))
            setSection(name, sections.value(name).toObject());
}

bool SandboxState::save() {
    if (!m_dirty || m_path.isEmpty())
        return true;
    // Set only here; without it useFile() would refuse the file at the next start.
    m_root.insert(QLatin1String("version"), kVersion);
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    // A temporary file beside the state file, flushed to disk and renamed over it.
    QSaveFile file(m_path);
    // It holds login tokens and password digests: the owner's eyes only.
    if (!file.open(QIODevice::WriteOnly) ||
        !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) ||
        file.write(QJsonDocument(m_root).toJson(QJsonDocument::Indented)) < 0 || !file.commit()) {
        // m_dirty stays set, so the next save() tries again.
        qWarning("zorv-sandbox: could not write %s: %s", qPrintable(m_path), qPrintable(file.errorString()));
        return false;
    }
    m_dirty = false;
    return true;
}
