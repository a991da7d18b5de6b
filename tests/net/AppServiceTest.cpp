/*
 * Checks which host the app talks to, and the form of its device id and version text. The host
 * depends on stored preferences, the settings-bundle flag and the command line, all shared by the
 * process, so the table clears the keys before each row and the test resets the flag and the
 * options at its end.
 */
#include "app/GlobalAppService.h"
#include "app/LaunchOptions.h"
#include "platform/foundation/DefaultsStore.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

TEST(AppService, HostChoiceTable) {
    struct Row {
        const char *name;
        bool bundle;
        QVariant enabled, namePref, severKey;
        QString expected;
    };
    const QString def = GlobalAppService::kDefaultAppHost;
    // With a bundle, enabled picks the name and anything else picks sever_key. The unpicked one is
    // not a fallback: enabled without a name gives the default even though sever_key is set.
    const std::vector<Row> rows = {
        {"nothing set", true, {}, {}, {}, def},
        {"enabled with a name", true, true, "http://10.0.0.2:81", {}, "http://10.0.0.2:81"},
        {"enabled without a name", true, true, {}, "http://sever:1", def},
        {"not enabled, sever_key set", true, false, "http://name:1", "http://sever:2", "http://sever:2"},
        {"enabled absent counts as false", true, {}, "http://name:1", "https://sever:3", "https://sever:3"},
        {"no settings bundle", false, true, "http://name:1", "http://sever:2", def},
        {"empty override", true, true, "", {}, def},
        {"not a web address", true, false, {}, "file:///etc/passwd", def},
    };
    // A service named on the command line would win over every row, so the table runs without one.
    LaunchOptions::current().parse({"zorv"});
    auto &store = DefaultsStore::standard();
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // An invalid variant in a row means the key is absent, so values from the row before must
        // go first.
        for (const char *key : {"enabled_preference", "name_preference", "sever_key"})
            store.remove(key);
        if (row.enabled.isValid())
            store.setValue(GlobalAppService::kEnabledPreferenceKey, row.enabled);
        if (row.namePref.isValid())
            store.setValue(GlobalAppService::kNamePreferenceKey, row.namePref);
        if (row.severKey.isValid())
            store.setValue(GlobalAppService::kSeverKey, row.severKey);
        GlobalAppService::setSettingsBundlePresent(row.bundle);
        EXPECT_EQ(GlobalAppService::getAppHost(), row.expected);
    }
    GlobalAppService::setSettingsBundlePresent(true);

    // The stand-in service named on the command line wins over everything.
    ASSERT_TRUE(LaunchOptions::current().parse({"zorv", "--services", R"({"http": 45678})"}));
    EXPECT_EQ(GlobalAppService::getAppHost(), "http://127.0.0.1:45678");
    LaunchOptions::current().parse({"zorv"});
}

TEST(AppService, DeviceIdIsStableAndVersionTextHasItsFormat) {
    auto &service = GlobalAppService::manager();
    const QString id = service.deviceIdentifier();
    EXPECT_FALSE(id.isEmpty());
    EXPECT_EQ(service.deviceIdentifier(), id);
    QCoreApplication::setApplicationVersion("2.1.0");
    // With build 7 this would read "i-2.1.0-7".
    EXPECT_EQ(service.getVersionValue(), QStringLiteral("i-2.1.0-%1").arg(GlobalAppService::build()));
    EXPECT_TRUE(service.versionBuild().startsWith("i-"));
}
