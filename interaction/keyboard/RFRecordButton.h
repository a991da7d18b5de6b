#pragma once

#include "platform/ui/views/Button.h"

#include <functional>

// The keyboard family's hold-to-talk button: every phase of a press runs the block its owner set
// for it (an unset block does nothing). The owner switches the two looks from its blocks. It
// starts hidden: a voice mode of the chat bar would show it in place of the text view. What is
// recorded, and what is sent, is the owner's business.
// Kept as a ready part of the keyboard family: no screen places it today.
class RFRecordButton : public ui::Button {
    Q_OBJECT
public:
    using Action = std::function<void(RFRecordButton *)>;

    explicit RFRecordButton(QWidget *parent = nullptr);

    Action recordTouchDownAction;
    Action recordTouchUpOutsideAction;
    Action recordTouchUpInsideAction;
    Action recordTouchDragEnterAction;
    Action recordTouchDragInsideAction;
    Action recordTouchDragOutsideAction;
    Action recordTouchDragExitAction;

    // "松开 结束" on grey, and back to "按住 说话".
    void setButtonStateWithRecording();
    void setButtonStateWithNormal();

protected:
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void paintEvent(QPaintEvent *e) override;

private:
    void run(const Action &action);
    bool m_tracking = false;
    bool m_inside = false;
};
