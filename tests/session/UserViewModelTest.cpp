/*
 * Checks that the login record held by UserViewModel is saved, restored, cleared and rejected
 * correctly. Each test changes state through the shared instance or writes raw bytes into the
 * stores, then builds a NextLaunch, whose constructor reads the same stores again. The record is
 * split over two stores: the settings file holds the ordinary fields and SecretStore holds the
 * tokens, salt and nonce. Because these stores are shared by the whole process, a NextLaunch must
 * be built after the writes it is meant to see.
 */
#include "app/session/UserViewModel.h"
#include "app/net/ZVJSONMapper.h"
#include "platform/foundation/DefaultsStore.h"
#include "platform/foundation/SecretStore.h"

#include <QFile>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace {
// A second service over the same stores stands in for the next launch.
class NextLaunch : public UserViewModel {};

// Each call parses a new object, so two calls never give the same pointer. The secret values are
// distinctive strings that can be searched for in raw file bytes.
std::shared_ptr<UserAllItem> loginRecord() {
    return ZVJSONMapper::modelWithJSON<UserAllItem>(QJsonDocument::fromJson(R"({
        "user": {"id": "42", "nick_name": "主播", "coin": 1200, "salt": "SALT-xyz", "nonce": "NONCE-abc",
                 "token": "USER-TOKEN-1"},
        "token": {"id": "SESSION-TOKEN-9"},
        "room": {"id": "r7", "chatroom_id": "c7"}})")
                                                        .object());
}

// A file that can't be opened reads as empty, so a caller checking that something is absent must
// first check that something is present.
QByteArray fileBytes(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class UserViewModelTest : public ::testing::Test {
protected:
    void SetUp() override { UserViewModel::sharedInstance().resetForTesting(); }
};
} // namespace

TEST_F(UserViewModelTest, FirstLaunchIsLoggedOutAndDropsTheOldKey) {
    DefaultsStore::standard().setValue(UserViewModel::kOldStoredRecordKey, QByteArray("old"));
    // The old key has to be planted before this line, since constructing the service is what
    // removes it.
    NextLaunch launch;
    EXPECT_FALSE(DefaultsStore::standard().contains(UserViewModel::kOldStoredRecordKey));
    EXPECT_FALSE(launch.curUserAll());
    EXPECT_FALSE(launch.isLogin());
}

TEST_F(UserViewModelTest, LoginSurvivesARestartWithSecretsOutOfTheSettingsFile) {
    auto &vm = UserViewModel::sharedInstance();
    vm.setCurUserAll(loginRecord());
    EXPECT_TRUE(vm.isLogin());

    const QByteArray settings = fileBytes(DefaultsStore::standard().filePath());
    // Proves the file was read and holds the record; on empty bytes the searches for secrets below
    // would pass without testing anything.
    ASSERT_TRUE(settings.contains("kUserDefaultKey_CurUser-1"));
    for (const char *secret : {"SESSION-TOKEN-9", "USER-TOKEN-1", "SALT-xyz", "NONCE-abc"})
        EXPECT_FALSE(settings.contains(secret)) << secret;
    EXPECT_TRUE(SecretStore::standard().value(UserViewModel::kStoredRecordKey).contains("SESSION-TOKEN-9"));

    NextLaunch launch;
    auto restored = launch.curUserAll();
    ASSERT_TRUE(restored);
    EXPECT_TRUE(launch.isLogin());
    EXPECT_EQ(restored->token()->id(), "SESSION-TOKEN-9");
    EXPECT_EQ(restored->user()->salt(), "SALT-xyz");
    EXPECT_EQ(restored->user()->nonce(), "NONCE-abc");
    EXPECT_EQ(restored->user()->token(), "USER-TOKEN-1");
    EXPECT_EQ(restored->user()->coin(), 1200);
    EXPECT_EQ(restored->room()->chatroom_id(), "c7");
}

TEST_F(UserViewModelTest, LogoutRemovesTheRecordAtOnce) {
    auto &vm = UserViewModel::sharedInstance();
    vm.setCurUserAll(loginRecord());
    vm.setCurUserAll(nullptr);
    EXPECT_FALSE(vm.isLogin());
    // Already on disk: a fresh reader of the file sees no record.
    DefaultsStore reread(DefaultsStore::standard().filePath());
    // The new reader has only the file to go by, so a removal still waiting in memory would show
    // up here.
    EXPECT_FALSE(reread.contains(UserViewModel::kStoredRecordKey));
    EXPECT_FALSE(SecretStore(SecretStore::standard().filePath()).contains(UserViewModel::kStoredRecordKey));
    NextLaunch launch;
    EXPECT_FALSE(launch.isLogin());
}

TEST_F(UserViewModelTest, DamagedOrIdlessRecordsLoadAsLoggedOut) {
    // In order: no JSON, version 99, another class at the top, an empty user id, no user at all,
    // and binary bytes. The last needs an explicit length because it starts with a zero byte.
    const std::vector<QByteArray> stored = {
        "not json at all",
        R"({"class":"UserAllItem","v":99,"fields":{"user":{"id":"1"}}})",
        R"({"class":"UserItem","v":1,"fields":{"id":"1"}})",
        R"({"class":"UserAllItem","v":1,"fields":{"user":{"id":""}}})",
        R"({"class":"UserAllItem","v":1,"fields":{"token":{"id":"t"}}})",
        QByteArray("\x00\xff\x10", 3),
    };
    for (const QByteArray &bytes : stored) {
        DefaultsStore::standard().setValue(UserViewModel::kStoredRecordKey, bytes);
        NextLaunch launch;
        EXPECT_FALSE(launch.isLogin()) << bytes.constData();
    }
    // A damaged secrets file still leaves the rest of the record readable.
    UserViewModel::sharedInstance().setCurUserAll(loginRecord());
    // Truncating and closing puts the broken text on disk before the store is pointed at the file
    // again.
    QFile secrets(SecretStore::standard().filePath());
    ASSERT_TRUE(secrets.open(QIODevice::WriteOnly | QIODevice::Truncate));
    secrets.write("{broken");
    secrets.close();
    // Setting the same path again makes the store take its content from the damaged file and not
    // from memory.
    SecretStore::standard().setFilePath(SecretStore::standard().filePath());
    NextLaunch launch;
    ASSERT_TRUE(launch.isLogin());
    // The login state rests on the user id in the settings file, so it holds although the token is
    // lost.
    EXPECT_TRUE(launch.curUserAll()->token()->id().isNull());
}

TEST_F(UserViewModelTest, AssigningTheHeldRecordWritesNothing) {
    auto &vm = UserViewModel::sharedInstance();
    auto record = loginRecord();
    vm.setCurUserAll(record);
    // Any write by the next assignment would replace this marker, which makes a skipped write
    // visible.
    DefaultsStore::standard().setValue(UserViewModel::kStoredRecordKey, QByteArray("marker"));
    vm.setCurUserAll(record);
    EXPECT_EQ(DefaultsStore::standard().dataValue(UserViewModel::kStoredRecordKey), QByteArray("marker"));
    record->user()->setCoin(5);
    // The record was changed in place and its pointer is the same, so assigning it again would
    // save nothing; this explicit call is what writes coin 5.
    vm.storeCurUserAll();
    NextLaunch launch;
    EXPECT_EQ(launch.curUserAll()->user()->coin(), 5);
}
