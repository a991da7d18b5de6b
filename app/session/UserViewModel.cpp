/*
 * Keeps the current login in memory and on disk. A read restores the record on demand by joining
 * the archive from the defaults store with the secrets from the secret store; a write splits it
 * again, so storing and loading must use the same path table. Handing in a new record stores it
 * and handing in none removes both parts, while credentials and login state are read through the
 * same lazily loaded record.
 */
#include "app/session/UserViewModel.h"

#include "app/net/ZVHTTPAPIManager.h"
#include "app/net/ZVJSONMapper.h"
#include "platform/foundation/DefaultsStore.h"
#include "platform/foundation/SecretStore.h"

#include <QJsonDocument>
#include <QJsonObject>

const QString UserViewModel::kStoredRecordKey = QStringLiteral("kUserDefaultKey_CurUser-1");
const QString UserViewModel::kOldStoredRecordKey = QStringLiteral("kUserDefaultKey_CurUser");

namespace {
// Where each secret sits inside the archive's "fields": member, then field.
struct SecretPath {
    const char *member;
    const char *field;
};
// Both directions walk this table, so a secret added here leaves the settings file and comes back
// on load.
constexpr SecretPath kSecretPaths[] = {
    {"token", "id"}, {"user", "token"}, {"user", "salt"}, {"user", "nonce"}};

QString secretName(const SecretPath &p) {
    return QStringLiteral("%1.%2").arg(QLatin1String(p.member), QLatin1String(p.field));
}

// Splits the archive into the part for the settings file and the secrets.
void splitSecrets(QJsonObject &archive, QJsonObject &secrets) {
    QJsonObject fields = archive.value(QStringLiteral("fields")).toObject();
    for (const SecretPath &p : kSecretPaths) {
        const QString member = QLatin1String(p.member);
        QJsonObject nested = fields.value(member).toObject();
        const QString field = QLatin1String(p.field);
        if (!nested.contains(field))
            continue;
        // A token id "T1" ends up in the secrets as "token.id": "T1", and the token member stays
        // behind without its id.
        secrets.insert(secretName(p), nested.take(field));
        // toObject() gives copies, so each change must be put back. "user" comes up three times in
        // the table, and each pass has to see what the one before removed.
        fields.insert(member, nested);
    }
    archive.insert(QStringLiteral("fields"), fields);
}

void joinSecrets(QJsonObject &archive, const QJsonObject &secrets) {
    QJsonObject fields = archive.value(QStringLiteral("fields")).toObject();
    for (const SecretPath &p : kSecretPaths) {
        const QJsonValue v = secrets.value(secretName(p));
        const QString member = QLatin1String(p.member);
        // A secret returns only to a member the archive holds as an object, so a leftover secret
        // cannot create a user or token.
        if (!v.isString() || !fields.value(member).isObject())
            continue;
        QJsonObject nested = fields.value(member).toObject();
        nested.insert(QLatin1String(p.field), v);
        fields.insert(member, nested);
    }
    archive.insert(QStringLiteral("fields"), fields);
}
} // namespace

UserViewModel &UserViewModel::sharedInstance() {
    static UserViewModel *instance = [] {
        auto *made = new UserViewModel;
        // The provider holds a bare pointer, which stays valid because the instance is never
        // deleted.
        ZVHTTPAPIManager::setCredentialsProvider([made] { return made->apiCredentials(); });
        return made;
    }();
    return *instance;
}

UserViewModel::UserViewModel() {
    cleanOldUserAll();
    // Opening the secret store removes the temporary copies of the secrets that a killed write
    // left behind; a start without a login would otherwise never open it.
    SecretStore::standard();
}

void UserViewModel::cleanOldUserAll() {
    DefaultsStore::standard().remove(kOldStoredRecordKey);
}

std::shared_ptr<UserAllItem> UserViewModel::curUserAll() {
    // A failed load is not remembered, so with no stored login each call looks in the store again.
    if (!m_curUserAll)
        m_curUserAll = loadStoredRecord();
    return m_curUserAll;
}

std::shared_ptr<UserAllItem> UserViewModel::loadStoredRecord() const {
    const QByteArray stored = DefaultsStore::standard().dataValue(kStoredRecordKey);
    if (stored.isEmpty())
        return nullptr;
    const QJsonDocument doc = QJsonDocument::fromJson(stored);
    if (!doc.isObject())
        return nullptr;
    QJsonObject archive = doc.object();
    const QJsonDocument secrets = QJsonDocument::fromJson(SecretStore::standard().value(kStoredRecordKey));
    // Missing or unreadable secrets do not stop the load; the archive then goes on without them.
    if (secrets.isObject())
        joinSecrets(archive, secrets.object());
    return ZVJSONMapper::unarchive<UserAllItem>(QJsonDocument(archive).toJson(QJsonDocument::Compact));
}

void UserViewModel::setCurUserAll(const std::shared_ptr<UserAllItem> &record) {
    // None passes this test even when nothing is held, so a logout before the first read still
    // removes the stored record.
    if (record && record == m_curUserAll)
        return;
    m_curUserAll = record;
    if (record) {
        storeCurUserAll();
        return;
    }
    // Written at once: a logout must not come back after a crash.
    DefaultsStore::standard().remove(kStoredRecordKey);
    DefaultsStore::standard().sync();
    SecretStore::standard().remove(kStoredRecordKey);
}

void UserViewModel::storeCurUserAll() {
    if (!m_curUserAll)
        return;
    QJsonObject archive = QJsonDocument::fromJson(ZVJSONMapper::archive(*m_curUserAll)).object();
    QJsonObject secrets;
    splitSecrets(archive, secrets);
    SecretStore::standard().setValue(kStoredRecordKey, QJsonDocument(secrets).toJson(QJsonDocument::Compact));
    DefaultsStore::standard().setValue(kStoredRecordKey,
                                       QJsonDocument(archive).toJson(QJsonDocument::Compact));
    DefaultsStore::standard().sync();
}

ZVAPICredentials UserViewModel::apiCredentials() {
    // Read from memory once the record is held; only the first read looks in the stores.
    const auto record = curUserAll();
    if (!record)
        return {};
    return {record->token() ? record->token()->id() : QString(),
            record->user() ? record->user()->id() : QString()};
}

bool UserViewModel::isLogin() {
    const auto record = curUserAll();
    // The token plays no part in this answer.
    return record && record->user() && !record->user()->id().isEmpty();
}
