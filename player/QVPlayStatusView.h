#pragma once

#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/View.h"
#include "player/RoomPlayback.h"

#include <functional>

struct ZVError;

namespace ui {
class Button;
class Label;
} // namespace ui

// The player's status box in the middle of the video: a turning icon while loading or
// buffering, a refresh icon with a text that retries when tapped after a failure, the end of
// the broadcast, or an error's text, on a translucent dark plate that keeps them legible over any
// picture. Its status numbers are the player view's states. What it shows for a status, and
// whether a tap on it does anything, is the room's playback's (RoomPlayback::Look): the box
// draws it and hands a tap it allows to the callback.
class QVPlayStatusView : public ui::View {
    Q_OBJECT
public:
    using EventCallBack = std::function<void()>;
    static constexpr int kTurnMs = 1000; // one turn of the loading icon

    explicit QVPlayStatusView(QWidget *parent = nullptr);

    using Look = RoomPlayback::Look;
    // Shows the look; a tap, when it allows one, runs the callback.
    void show(const Look &look, EventCallBack callBack);
    void showStatus(int status);
    void showStatus(int status, EventCallBack callBack);
    // The error's words in the middle, without a tap; the status stays.
    void showError(const ZVError &error);
    void statusBtnTaped();
    void startRotateAnimation();
    void stopRotateAnimaion();

    int currentStatus() const { return m_currentStatus; }
    bool isRotating() const;
    // Steps of the turning icon drawn over a kept picture of what lies under it, without a
    // repaint of the video under it.
    qint64 turnStepsDrawnAlone() const;
    ui::Label *statusLabel() const { return m_statusLabel; }
    ui::Label *subStatusLabel() const { return m_subStatusLabel; }
    ui::ImageView *statusIcon() const;
    ui::Button *statusBtn() const { return m_statusBtn; }

protected:
    void layoutSubviews() override;

private:
    class TurningImageView;
    void customInitUI();
    void placePlate();
    void show(const Look &look);

    int m_currentStatus = 0;
    ui::View *m_plate = nullptr;
    ui::Label *m_statusLabel = nullptr;
    ui::Label *m_subStatusLabel = nullptr;
    TurningImageView *m_statusIcon = nullptr;
    ui::Button *m_statusBtn = nullptr;
    EventCallBack m_eventCallBack;
};
