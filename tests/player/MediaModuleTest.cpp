/*
 * Checks that the media layer is ready without waiting and makes a player that starts out idle,
 * and that a change of default audio output, given as plain device names, yields the expected
 * reason code.
 */
#include "platform/media/AudioRouteWatcher.h"
#include "player/QVMediaModule.h"

#include <QObject>

#include <gtest/gtest.h>

TEST(MediaModule, LinkedInTheMediaIsThereAtOnce) {
    ASSERT_NE(QVMediaModule::media(), nullptr);
    EXPECT_FALSE(QVMediaModule::loadFailed());
    int calls = 0;
    QObject context;
    QVMediaModule::whenLoaded(&context, [&](QVMedia *media) {
        ++calls;
        EXPECT_EQ(media, QVMediaModule::media());
    });
    // No event loop runs after whenLoaded, so the block must have run inside that call; a queued
    // one would leave calls at 0.
    EXPECT_EQ(calls, 1);
    auto player = QVMediaModule::media()->makePlayer(QUrl(QStringLiteral("http://127.0.0.1:9/a.flv")));
    ASSERT_NE(player, nullptr);
    EXPECT_NE(player->notificationSender(), nullptr);
    EXPECT_FALSE(player->isPlaying());
}

TEST(MediaModule, AudioRouteReasons) {
    const QByteArray speakers("speakers"), headphones("headphones");
    struct Row {
        const char *what;
        QByteArray inUse, newDefault;
        QList<QByteArray> present;
        int reason;
    };
    // Losing the device in use gives 2: headphones are no longer in present. With speakers still
    // present, a new default gives 1, as does an empty inUse.
    for (const Row &row : {Row{"no change", speakers, speakers, {speakers}, 0},
                           Row{"headphones plugged in", speakers, headphones, {speakers, headphones}, 1},
                           Row{"headphones pulled out", headphones, speakers, {speakers}, 2},
                           Row{"first device", {}, speakers, {speakers}, 1}}) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(AudioRouteWatcher::reasonForChange(row.inUse, row.newDefault, row.present), row.reason);
    }
}
