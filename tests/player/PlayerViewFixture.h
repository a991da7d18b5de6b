/*
 * Gives player tests the shared player view without real playback: addresses come from a loopback
 * HTTP service, time from a clock moved by hand, and each player is a fake. A test calls play(),
 * which sets the room model and then the URL; the view gets its player through the registered
 * media, and the test changes that player's fields and posts notifications in its name. The view
 * and the registered media are shared by the whole process, so SetUp saves the media and the
 * view's blocks and TearDown puts them back.
 */
#pragma once

#include "ScreenState.h"
#include "TestHttpServer.h"

#include "app/net/IdsFeedItem.h"
#include "app/net/ZVHTTPAPIManager.h"
#include "platform/foundation/DelayedCalls.h"
#include "platform/foundation/ManualClock.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/net/NetworkReachability.h"
#include "player/QVMediaModule.h"
#include "player/QVPlayerControlView.h"
#include "player/QVPlayerDataManager.h"
#include "player/QVPlayerView.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

// A player that plays nothing and records what it was told; tests post its notifications.
class FakePlayer final : public QVMediaPlayer {
public:
    explicit FakePlayer(const QUrl &url) : url(url), m_view(new QWidget) {}
    // A view placed under a parent is deleted by that parent, as Qt does, so only a view left
    // without one is deleted here. The QPointer turns null when the parent has already deleted the
    // widget, which prevents a second delete.
    ~FakePlayer() override {
        if (m_view && !m_view->parent())
            delete m_view.data();
    }
    // post() sends with this same object, so an observer that filters by notificationSender() gets
    // the notification. The cast is needed because the method is const but must return a non-const
    // pointer.
    QObject *notificationSender() const override { return const_cast<QObject *>(&sender); }
    QWidget *view() const override { return m_view; }
    void configure(const Settings &s) override { settings = s; }
    void prepareToPlay() override { ++prepares; }
    void play() override {
        ++plays;
        playing = true;
    }
    void pause() override {
        ++pauses;
        playing = false;
    }
    void stop() override { stopped = true; }
    void reloadWithFlush(const QUrl &u) override { reloads << u; }
    void setMuted(bool m) override { muted = m; }
    bool isPlaying() const override { return playing; }
    MediaPlaybackState playbackState() const override { return playback; }
    int loadState() const override { return load; }
    QSize naturalSize() const override { return size; }
    qint64 bufferingCount() const override { return buffering; }
    MediaPlayerStatistics statistics() const override { return {}; }
    bool isLive() const override { return live; }

    // Posting changes no field. Set size, load or playback first, so that a handler reading them
    // back finds the new value.
    void post(const QString &name, const QVariantMap &info = {}) {
        NotificationCenter::defaultCenter().post(name, &sender, info);
    }

    QObject sender;
    QUrl url;
    Settings settings;
    int prepares = 0, plays = 0, pauses = 0;
    bool playing = false, stopped = false, muted = false;
    QList<QUrl> reloads;
    MediaPlaybackState playback = MediaPlaybackState::Stopped;
    int load = 0;
    QSize size;
    qint64 buffering = 0;
    bool live = true;

private:
    QPointer<QWidget> m_view;
};

class FakeMedia final : public QVMedia {
public:
    std::unique_ptr<QVMediaPlayer> makePlayer(const QUrl &url) override {
        auto player = std::make_unique<FakePlayer>(url);
        // Borrowed pointer: the caller owns the player, and last is valid only as long as that
        // owner keeps it.
        last = player.get();
        ++made;
        return player;
    }
    void watchAudioRoute() override {}
    QString version() const override { return QStringLiteral("fake"); }
    FakePlayer *last = nullptr;
    int made = 0;
};

// The shared player view over a fake media stack, a manual clock and a scripted address
// service on loopback.
class PlayerViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_realMedia = QVMediaModule::media();
        // The fake is registered before the view is fetched and reset, so it is in place for every
        // player the test starts.
        QVMediaModule::registerMedia(&media);
        ASSERT_TRUE(service.start());
        ZVHTTPAPIManager::manager().setBaseURLForTesting(QUrl(service.baseUrl()));
        view = QVPlayerView::sharedPlayerView();
        view->resetPlayer();
        // Filled by position, so the order here must match the member order of Blocks.
        m_blocks = {view->goBackBlock, view->fullPortraitBlock, view->nomalPortraitBlock,
                    view->controlView()->resetAutoFadeBlock, view->controlView()->sendCustomMessageBlock};
        anchor = std::make_shared<IdsFeedItem>();
        anchor->setJump_id(QStringLiteral("10001"));
        view->dataManager()->setAnchorRoomModel(anchor);
    }
    void TearDown() override {
        view->resetPlayer();
        view->forgetCellularAnswerForTesting();
        // The view outlives the test: the blocks a test set (holding its locals) go back.
        view->goBackBlock = m_blocks.goBack;
        view->fullPortraitBlock = m_blocks.fullPortrait;
        view->nomalPortraitBlock = m_blocks.nomalPortrait;
        view->controlView()->resetAutoFadeBlock = m_blocks.resetAutoFade;
        view->controlView()->sendCustomMessageBlock = m_blocks.sendCustomMessage;
        view->dataManager()->removeAllCachedStreams();
        zorvtest::clearScreenState();
        QVMediaModule::registerMedia(m_realMedia);
    }

    struct Blocks {
        std::function<void()> goBack, fullPortrait, nomalPortrait, resetAutoFade;
        decltype(QVPlayerControlView::sendCustomMessageBlock) sendCustomMessage;
    } m_blocks;

    // Answers every address request with one address per title.
    void answerAddresses(const QString &base = QStringLiteral("http://127.0.0.1:9/live")) {
        // q_list gives the titles in order and video maps each title to its address, so the second
        // title gets base + "/261.flv". The fake player only stores its URL, so nothing needs to
        // listen there.
        const QJsonObject data{
            {"q_list", QJsonArray{"高清", "超清"}},
            {"video", QJsonObject{{"高清", base + "/259.flv"}, {"超清", base + "/261.flv"}}},
            {"expire", 1800}};
        service.answerAll(
            {.body = QJsonDocument(QJsonObject{{"error", 0}, {"msg", ""}, {"data", data}}).toJson()});
    }
    void answerError(int code, const QString &msg = QStringLiteral("房间不存在")) {
        service.answerAll({.body = QJsonDocument(QJsonObject{{"error", code}, {"msg", msg}}).toJson()});
    }
    int addressRequests() const {
        // Each comparison adds 0 or 1, so requests to other paths do not count. Tests of a single
        // action compare the number before and after it.
        int n = 0;
        for (const auto &r : service.requests())
            n += r.path == QVPlayerDataManager::kPlayUrlPath;
        return n;
    }
    // Plays an address, the source's streams prepared first as the room screen does.
    FakePlayer *play(const QUrl &url = QUrl(QStringLiteral("http://127.0.0.1:9/live/259.flv"))) {
        view->dataManager()->setAnchorRoomModel(anchor);
        view->setVideoURL(url);
        return media.last;
    }

    // Declared before media and service, so it is constructed before them and destroyed after
    // them.
    ManualClock clock;
    FakeMedia media;
    zorvtest::TestHttpServer service;
    QVPlayerView *view = nullptr;
    std::shared_ptr<IdsFeedItem> anchor;

private:
    QVMedia *m_realMedia = nullptr;
};
