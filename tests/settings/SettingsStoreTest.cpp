/*
 * Checks how the two preference stores save their values. ZVSettingsStore writes each change
 * straight to the defaults file, while ZVUtil makes a value readable at once and saves it in the
 * background. Both are tested by opening a second DefaultsStore on the same file, which for ZVUtil
 * is only valid after waitForPendingSaves.
 */
#include "app/settings/ZVSettingsStore.h"
#include "app/settings/ZVUtil.h"
#include "platform/foundation/DefaultsStore.h"

#include <QThread>

#include <gtest/gtest.h>

TEST(SettingsStore, FreshInstallReadsTheDefaultsAndWritesPersistAtOnce) {
    auto &s = ZVSettingsStore::sharedInstance();
    EXPECT_FALSE(s.isHardDecode());
    EXPECT_TRUE(s.isTipNoWIFI());
    EXPECT_TRUE(s.isBackGroundPlay());
    EXPECT_EQ(s.videoQuality(), 259);

    s.setVideoQuality(264);
    s.setIsTipNoWIFI(false);
    s.setIsBackGroundPlay(true); // the default, written explicitly
    // Another reader of the same file (the next launch) sees them without any further flush.
    DefaultsStore next(DefaultsStore::standard().filePath());
    EXPECT_EQ(next.integerValue(ZVSettingsStore::kKeyVideoQuality), 264);
    // The fallback is true, so a missing key would fail here; only a stored false passes.
    EXPECT_FALSE(next.boolValue(ZVSettingsStore::kKeyTipNoWIFI, true));
    EXPECT_TRUE(next.contains(ZVSettingsStore::kKeyBackGroundPlay));
    EXPECT_EQ(s.videoQuality(), 264);
    EXPECT_FALSE(s.isTipNoWIFI());
}

TEST(PreferenceStore, ValuesAreVisibleAtOnceAndFlushedInTheBackground) {
    EXPECT_FALSE(ZVUtil::prefForKey("").isValid());
    ZVUtil::setPref(QByteArray("abc"), "kRedNotify_SysAndBroadcast");
    EXPECT_EQ(ZVUtil::prefForKey("kRedNotify_SysAndBroadcast").toByteArray(), QByteArray("abc"));
    // Setting an invalid QVariant removes the value, so the key reads as if never set.
    ZVUtil::setPref(QVariant(), "kRedNotify_SysAndBroadcast");
    EXPECT_FALSE(ZVUtil::prefForKey("kRedNotify_SysAndBroadcast").isValid());

    // Writers on another thread and on this one, interleaved.
    QThread *worker = QThread::create([] {
        for (int i = 0; i < 200; ++i)
            ZVUtil::setPref(i, "worker");
    });
    worker->start();
    for (int i = 0; i < 200; ++i)
        ZVUtil::setPref(i, "main");
    // The worker must end before the wait for saves, or it could still add new ones afterwards.
    // Each loop ends at 199, which has to be the value on disk.
    worker->wait();
    delete worker;
    ZVUtil::waitForPendingSaves();
    DefaultsStore next(DefaultsStore::standard().filePath());
    EXPECT_EQ(next.integerValue("worker"), 199);
    EXPECT_EQ(next.integerValue("main"), 199);

    EXPECT_EQ(ZVUtil::cachedFileNameForKey(QString()), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(ZVUtil::cachedFileNameForKey(""), ZVUtil::cachedFileNameForKey(QString()));
    EXPECT_TRUE(ZVUtil::defaultCachePathForKey("k").endsWith("/JSON/" + ZVUtil::cachedFileNameForKey("k")));
}
