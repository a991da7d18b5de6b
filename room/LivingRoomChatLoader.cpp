#include "room/LivingRoomChatLoader.h"

#include "app/TipManager.h"
#include "app/net/ZVHTTPAPIManager.h"
#include "app/util/ZVLogging.h"
#include "platform/foundation/DelayedCalls.h"
#include "room/LivingRoomViewModel.h"

#include <QDebug>
#include <QPointer>

#include <algorithm>

double LivingRoomChatLoader::retrySpacing(int retry) {
    return std::min(2.0 * double(retry) * double(retry), kLongestRetrySeconds);
}

LivingRoomChatLoader::LivingRoomChatLoader(QObject *parent) : QObject(parent) {}

void LivingRoomChatLoader::loadChatRoomData() {
    if (m_quit)
        return;
    QPointer<LivingRoomChatLoader> self(this);
    LivingRoomViewModel::manager().initRongClond([self](const std::optional<ZVError> &error) {
        if (!self || self->m_quit)
            return;
        if (error) {
            TipManager::showError(ZVHTTPAPIManager::messageForUser(*error));
            self->retryloadChatRoomData();
            return;
        }
        auto retry = [self] {
            if (self && !self->m_quit)
                self->retryloadChatRoomData();
        };
        LivingRoomViewModel::manager().joinChatRoom(
            [self, retry](const std::optional<ZVError> &error) {
                if (!self || self->m_quit)
                    return;
                if (error) {
                    retry();
                    return;
                }
                DelayedCalls::onMain(self, [self] {
                    if (!self || self->m_quit)
                        return;
                    // Joined: a later loss of the connection is met from the first spacing.
                    self->m_retry.restart();
                    if (self->m_onJoined)
                        self->m_onJoined();
                });
            },
            retry);
    });
}

void LivingRoomChatLoader::retryloadChatRoomData() {
    if (m_quit)
        return;
    const double delay = m_retry.schedule([this] { loadChatRoomData(); });
    qCDebug(lcRoom).noquote() << QStringLiteral("retryloadChatRoomData  %1").arg(delay, 0, 'f', 6);
}

void LivingRoomChatLoader::quit() {
    m_quit = true;
    DelayedCalls::cancelAll(this);
}
