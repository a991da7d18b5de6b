#include "room/LivingRoomChatLoader.h"

#include "app/ZVOutageNotice.h"
#include "app/net/ZVHTTPAPIManager.h"
#include "app/util/ZVLogging.h"
#include "platform/foundation/DelayedCalls.h"
#include "room/LivingRoomViewModel.h"

#include <QDebug>
#include <QPointer>

LivingRoomChatLoader::LivingRoomChatLoader(QObject *parent) : QObject(parent) {}

void LivingRoomChatLoader::loadChatRoomData() {
    if (m_quit)
        return;
    QPointer<LivingRoomChatLoader> self(this);
    LivingRoomViewModel::manager().initRongClond([self](const std::optional<ZVError> &error) {
        if (!self || self->m_quit)
            return;
        if (error) {
            // Said once an outage for the whole app: the room's list and video already say it goes on.
            ZVOutageNotice::shared().tell(*error, self->m_retry);
            self->attemptFailed();
            return;
        }
        // A joined room whose connection is lost later counts as a failure of the run.
        auto lost = [self] {
            if (self && !self->m_quit)
                self->attemptFailed();
        };
        LivingRoomViewModel::manager().joinChatRoom(
            [self, lost](const std::optional<ZVError> &error) {
                if (!self || self->m_quit)
                    return;
                if (error) {
                    lost();
                    return;
                }
                DelayedCalls::onMain(self, [self] {
                    if (!self || self->m_quit)
                        return;
                    self->m_retry.succeeded();
                    // The chat's relay is the service too: joined, its outage is over.
                    ZVOutageNotice::shared().over();
                    if (self->m_onJoined)
                        self->m_onJoined();
                });
            },
            lost);
    });
}

void LivingRoomChatLoader::attemptFailed() {
    m_retry.failed();
    retryloadChatRoomData();
}

void LivingRoomChatLoader::retryloadChatRoomData() {
    if (m_quit)
        return;
    const double delay = m_retry.schedule([this] { loadChatRoomData(); });
    qCDebug(lcRoom).noquote() << QStringLiteral("retryloadChatRoomData  %1").arg(delay, 0, 'f', 6);
}

void LivingRoomChatLoader::quit() {
    m_quit = true;
    m_retry.cancel();
    DelayedCalls::cancelAll(this);
}
