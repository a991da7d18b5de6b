#pragma once

#include "app/session/UserAllItem.h"

#include <QObject>

#include <memory>

// The process-wide current-user service. This part holds the login state: the current login
// result, restored lazily from the stored login record, and whether a user is logged in.
// The server calls that create, change or end a login build on it.
//
// The stored record lives under "kUserDefaultKey_CurUser-1" in the defaults store without its
// secrets (the token id and the user's token, salt and nonce); those go to the owner-only
// secret store under the same key, so the settings file never holds a session secret.
class UserViewModel : public QObject {
public:
    static const QString kStoredRecordKey;    // "kUserDefaultKey_CurUser-1"
    static const QString kOldStoredRecordKey; // "kUserDefaultKey_CurUser", from earlier builds

    static UserViewModel &sharedInstance();

    // The current login result; on first read restored from the stored record (a damaged
    // or missing record gives none).
    std::shared_ptr<UserAllItem> curUserAll();
    // Holds the record and stores it at once; none drops it and removes the stored record.
    // Handing in the very record already held does nothing.
    void setCurUserAll(const std::shared_ptr<UserAllItem> &record);
    // A current record exists and its user's id is a non-empty text.
    bool isLogin();

    // Writes the held record again (after a change made in place) and flushes the store.
    void storeCurUserAll();

    // Forgets the record held in memory, as a new process would (tests of restarts).
    void resetForTesting() { m_curUserAll.reset(); }

protected:
    UserViewModel();

private:
    void cleanOldUserAll();
    std::shared_ptr<UserAllItem> loadStoredRecord() const;

    std::shared_ptr<UserAllItem> m_curUserAll;
};
