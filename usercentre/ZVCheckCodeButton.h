#pragma once

#include "platform/ui/views/Button.h"

// The button that asks for an SMS code: after a code was sent it stays disabled for 60 seconds and
// counts down in its disabled title, "重新发送(60)" to "重新发送(1)". It ticks through the delayed-call
// helper, so the ticks die with the button.
class ZVCheckCodeButton : public ui::Button {
    Q_OBJECT
public:
    static constexpr int kSeconds = 60;

    explicit ZVCheckCodeButton(QWidget *parent = nullptr);

    void reStartCountDown();
    void stopCountDown();
    bool isCountingDown() const { return m_remaining >= 0; }

private:
    void tick();

    qint64 m_remaining = -1; // -1: no countdown
};
