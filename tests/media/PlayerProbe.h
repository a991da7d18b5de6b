/*
 * Subscribes to five player notifications and appends each post to a log, in order of arrival. The
 * waits run the Qt event loop until that log meets their condition, so posts can arrive meanwhile.
 * Create the probe before prepareToPlay(), or early posts may be missed.
 */
#pragma once

#include "platform/foundation/NotificationCenter.h"
#include "platform/media/MediaPlayerController.h"

#include <QCoreApplication>
#include <QStringList>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

// Records what one player posts, and checks that every post comes on the main thread with
// the player as sender.
class PlayerProbe : public QObject {
public:
    // The two states are read from the player as the post arrives, so they show what an observer
    // saw then, not what holds later.
    struct Post {
        QString name;
        QVariantMap userInfo;
        int loadState = 0;
        MediaPlaybackState playbackState = MediaPlaybackState::Stopped;
    };

    explicit PlayerProbe(MediaPlayerController &player) : m_player(player) {
        for (const QString &name :
             {MediaPlayerNotification::IsPreparedToPlayDidChange,
              MediaPlayerNotification::PlaybackStateDidChange, MediaPlayerNotification::LoadStateDidChange,
              MediaPlayerNotification::NaturalSizeAvailable, MediaPlayerNotification::PlaybackDidFinish}) {
            NotificationCenter::defaultCenter().addObserver(this, name, [this](const Notification &n) {
                // The center is shared, so posts from other players alive in the same test must be
                // dropped here.
                if (n.object != &m_player)
                    return;
                EXPECT_EQ(QThread::currentThread(), QCoreApplication::instance()->thread());
                m_posts.push_back({n.name, n.userInfo, m_player.loadState(), m_player.playbackState()});
            });
        }
    }

    int count(const QString &name) const {
        return int(
            std::count_if(m_posts.begin(), m_posts.end(), [&](const Post &p) { return p.name == name; }));
    }
    // Posts already logged count too: to wait for a new one, call clear() first or raise atLeast.
    bool waitFor(const QString &name, int atLeast = 1, int timeout_ms = 10000) {
        return QTest::qWaitFor([&] { return count(name) >= atLeast; }, timeout_ms);
    }
    // Waits until a load-state notification has reported the bit.
    bool waitForLoadState(int bit, int timeout_ms = 10000) {
        return QTest::qWaitFor(
            [&] {
                // Only the newest post is looked at, so a bit that was set and cleared again
                // between two checks goes unnoticed.
                const Post *p = last(MediaPlayerNotification::LoadStateDidChange);
                return p && (p->loadState & bit) != 0;
            },
            timeout_ms);
    }
    // The pointer goes into m_posts: use it before the event loop runs again, since another post
    // or clear() can invalidate it.
    const Post *last(const QString &name) const {
        for (auto it = m_posts.rbegin(); it != m_posts.rend(); ++it) {
            if (it->name == name)
                return &*it;
        }
        return nullptr;
    }
    const std::vector<Post> &posts() const { return m_posts; }
    void clear() { m_posts.clear(); }

private:
    MediaPlayerController &m_player;
    std::vector<Post> m_posts;
};
