/*
 * Moves one room's information request between phases: Waiting leads to Asking, and the answer
 * leads to Loaded, to Ended, or back to Waiting with another attempt scheduled.
 */
#include "room/LivingRoomInfoLoader.h"

#include "app/TipManager.h"
#include "app/ZVOutageNotice.h"
#include "app/net/ZVError.h"
#include "room/LivingRoomViewModel.h"

#include <QPointer>

LivingRoomInfoLoader::LivingRoomInfoLoader(QObject *parent) : QObject(parent) {}

void LivingRoomInfoLoader::load() {
    if (m_phase == Phase::Waiting)
        ask();
}

void LivingRoomInfoLoader::tryNow() {
    if (m_phase != Phase::Waiting)
        return;
    m_retry.begin();
    ask();
}

void LivingRoomInfoLoader::ask() {
    // Set before the call, because getRoomInfo() answers from inside it when the room ID is empty,
    // and the guard below accepts answers only while Asking.
    m_phase = Phase::Asking;
    QPointer<LivingRoomInfoLoader> self(this);
    LivingRoomViewModel::manager().getRoomInfo(
        [self](const std::optional<ZVError> &error) {
            // quit() moves the phase to Ended, so an answer that comes later stops here.
            if (!self || self->m_phase != Phase::Asking)
                return;
            if (!error) {
                self->m_phase = Phase::Loaded;
                self->m_retry.succeeded();
                if (self->m_onLoaded)
                    self->m_onLoaded();
                return;
            }
            const ServiceAnswer answer = service_answer::of(*error);
            self->m_retry.failed();
            if (service_answer::isFinal(answer)) {
                self->m_phase = Phase::Ended;
                self->m_retry.restart();
                TipManager::showError(service_answer::wordsFor(*error));
                if (self->m_onFinal)
                    self->m_onFinal(*error);
                return;
            }
            // Set before the handlers run, so that a tryNow() made from one of them is accepted.
            self->m_phase = Phase::Waiting;
            ZVOutageNotice::shared().tell(*error, self->m_retry);
            // Not now never ends the run: the next attempt waits its turn.
            self->m_retry.schedule([self] {
                // A tap may have started an attempt before this turn came; the phase check keeps
                // the two from overlapping.
                if (self && self->m_phase == Phase::Waiting)
                    self->ask();
            });
            if (self->m_onNotNow)
                self->m_onNotNow(*error);
        },
        kSilenceMs);
}

void LivingRoomInfoLoader::quit() {
    m_phase = Phase::Ended;
    m_retry.cancel();
}
