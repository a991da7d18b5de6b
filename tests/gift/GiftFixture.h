#pragma once

// Gifts and the watching reward against an in-process stand-in service: the room model's
// fixture, plus the stand-in's gift and reward controls and a look at the current user.

#include "tests/room/RoomFixture.h"

#include "app/net/ZVAPIRequest.h"
#include "app/net/ZVHTTPAPIManager.h"
#include "interaction/gift/ZVGiftDataManager.h"
#include "room/RoomAuthorityModel.h"
#include "sandbox/SandboxRequestLog.h"

#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>

namespace gifttest {

using namespace roomtest;

inline std::shared_ptr<UserItem> currentUser() {
    return UserViewModel::sharedInstance().curUserAll()->user();
}

class GiftFixture : public RoomFixture {
protected:
    void SetUp() override {
        RoomFixture::SetUp();
        // The room model, and the gift list it keeps, live as long as the program. A list an
        // earlier test kept for the same room would satisfy this test's wait for the room's
        // gifts; this test's own reply would then replace it under an open panel.
        model().giftDataManager().setGiftList({});
    }
    void TearDown() override {
        ZVHTTPAPIManager::manager().setDeadlineMs(30000);
        ZVHTTPAPIManager::manager().setTimeoutMs(30000);
        RoomFixture::TearDown();
    }

    // POSTs a test control of the stand-in; its envelope.
    QJsonObject control(const QString &path, const QJsonObject &body = {}) {
        QNetworkRequest request(QUrl(service.server.baseUrl() + path));
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
        QNetworkReply *reply = m_net.post(request, QJsonDocument(body).toJson());
        if (!QTest::qWaitFor([reply] { return reply->isFinished(); }, 5000))
            ADD_FAILURE() << "no answer to " << path.toStdString();
        const QJsonObject envelope = QJsonDocument::fromJson(reply->readAll()).object();
        reply->deleteLater();
        return envelope;
    }

    SandboxSessions::User *storedUser(const QString &id) {
        return SandboxSessions::of(service.server).userById(id);
    }

    // The room's gift of that id from the kept list.
    static std::shared_ptr<GiftModel> keptGift(qint64 id) {
        for (const auto &gift : model().giftDataManager().giftList())
            if (gift->giftID() == id)
                return gift;
        return nullptr;
    }

    // Sends the gift to the open room's anchor as the gift panels do: debited at once.
    static void sendAsThePanelsDo(const GiftModel &gift, LivingRoomViewModel::Completion completion) {
        const auto anchor = model().anchorModel();
        model().giftDataManager().sendGift(gift, anchor ? anchor->acc_id() : QString(),
                                           anchor ? anchor->jump_id() : QString(), std::move(completion));
    }

    // Logs the sample user in and opens the room with its gift list; the user's id.
    QString enterRoomWithGifts(const QString &roomId, int giftCount) {
        const QString me = logInSampleUser();
        if (!loadRoom(roomId))
            return {};
        if (!QTest::qWaitFor([giftCount] { return model().giftDataManager().giftList().size() == giftCount; },
                             5000))
            return {};
        return me;
    }

private:
    QNetworkAccessManager m_net;
};

} // namespace gifttest
