/*
 * Moves the process into a new temporary home before a test starts: environment variables first,
 * then the stores' file paths, then the response cache. After the test it removes that home again.
 */
#include "TempHome.h"

#include "app/net/ZVResponseCache.h"
#include "platform/foundation/DefaultsStore.h"
#include "platform/foundation/SecretStore.h"

#include <QDir>
#include <QTemporaryDir>

#include <memory>

namespace {
std::unique_ptr<QTemporaryDir> g_home;

void setDir(const char *var, const QString &path) {
    QDir().mkpath(path);
    qputenv(var, QFile::encodeName(path));
}
} // namespace

QString zorvtest::homePath() {
    return g_home ? g_home->path() : QString();
}

void zorvtest::TempHomeListener::OnTestStart(const ::testing::TestInfo &) {
    g_home = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/zorv-test-XXXXXX"));
    const QString home = g_home->path();
    setDir("HOME", home);
    setDir("XDG_CONFIG_HOME", home + QStringLiteral("/.config"));
    setDir("XDG_DATA_HOME", home + QStringLiteral("/.local/share"));
    setDir("XDG_CACHE_HOME", home + QStringLiteral("/.cache"));
    // The default path is asked for only now, so that one worked out from the variables above lies
    // in the new folder.
    DefaultsStore::standard().setFilePath(DefaultsStore::defaultFilePath());
    SecretStore::standard().setFilePath(SecretStore::defaultFilePath());
    // API replies an earlier test cached (a user's lists) must not answer this one's requests.
    ZVResponseCache::reopenForTesting();
}

void zorvtest::TempHomeListener::OnTestEnd(const ::testing::TestInfo &) {
    // Has to come before the reset, which deletes the folder with its files.
    DefaultsStore::standard().sync();
    g_home.reset();
}
