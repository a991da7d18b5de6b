#pragma once

#include "platform/ui/views/View.h"

#include <functional>

namespace ui {
class Button;
}

// A spare black bar of the chat bar family with one switch button; no screen places it.
// Kept as a part of the chat bar family though nothing includes it.
class OfficialAccountToolbar : public ui::View {
    Q_OBJECT
public:
    explicit OfficialAccountToolbar(const QRectF &frame, QWidget *parent = nullptr);
    ui::Button *switchBtn() const { return m_switchBtn; }
    std::function<void()> switchAction;

private:
    ui::Button *m_switchBtn;
};
