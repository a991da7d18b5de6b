#include "room/LivingRoomChatLoader.h"

#include "app/TipManager.h"
#include "app/util/ZVLogging.h"
#include "platform/foundation/DelayedCalls.h"
#include "room/LivingRoomViewModel.h"

#include <QDebug>
#include <QPointer>

namespace {
const QString kLoadName = QStringLiteral("loadChatRoomData");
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
            TipManager::showError(error->localizedDescription());
            self->retryloadChatRoomData();
            return;
        }
        LivingRoomViewModel::manager().joinChatRoom([self](const std::optional<ZVError> &error) {
            if (!self || self->m_quit)
                return;
            if (error) {
                self->retryloadChatRoomData();
                return;
            }
            DelayedCalls::onMain(self, [self] {
                if (self && !self->m_quit && self->m_onJoined)
                    self->m_onJoined();
            });
        });
    });
}

void LivingRoomChatLoader::retryloadChatRoomData() {
    if (m_quit)
        return;
    DelayedCalls::cancel(this, kLoadName);
    const double delay = 2.0 * double(m_retryInitChatRoomCount) * double(m_retryInitChatRoomCount);
    qCDebug(lcRoom).noquote() << QStringLiteral("retryloadChatRoomData  %1").arg(delay, 0, 'f', 6);
    DelayedCalls::after(
        this, delay, [this] { loadChatRoomData(); }, kLoadName);
    ++m_retryInitChatRoomCount;
}

void LivingRoomChatLoader::quit() {
    m_quit = true;
    DelayedCalls::cancelAll(this);
}
