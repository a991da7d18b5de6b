/*
 * Runs the resend countdown as a chain of named one-second delayed calls, each tick showing the
 * seconds left and scheduling the next.
 */
#include "usercentre/ZVCheckCodeButton.h"

#include "app/ui/ZVViewStyleConfigurator.h"
#include "platform/foundation/DelayedCalls.h"

namespace {
const QString kTimerName = QStringLiteral("countdown");
}

ZVCheckCodeButton::ZVCheckCodeButton(QWidget *parent) : ui::Button(parent) {
    ZVViewStyleConfigurator::configBtn(this);
    setTitle(QStringLiteral("获取验证码"));
    setPixelFont(13);
    setCornerRadius(4);
}

void ZVCheckCodeButton::reStartCountDown() {
    // Cancels the pending tick, so a restart in mid-countdown doesn't leave two chains running.
    stopCountDown();
    setEnabled(false);
    m_remaining = kSeconds;
    tick();
}

void ZVCheckCodeButton::stopCountDown() {
    DelayedCalls::cancel(this, kTimerName);
    m_remaining = -1;
    setEnabled(true);
}

void ZVCheckCodeButton::tick() {
    if (m_remaining <= 0) {
        stopCountDown();
        return;
    }
    setTitle(QStringLiteral("重新发送(%1)").arg(m_remaining), ui::ControlState::Disabled);
    setEnabled(false);
    // Lowered before the wait: while the title shows 1 this holds 0, which isCountingDown still
    // counts as running.
    --m_remaining;
    DelayedCalls::after(
        this, 1.0, [this] { tick(); }, kTimerName);
}
