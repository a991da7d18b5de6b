#pragma once

#include "interaction/gift/GiftFlashView.h"
#include "platform/ui/views/View.h"

#include <QPointer>

#include <deque>
#include <memory>

class RCRichMessage;

// The gift flash display of a room: gift lines that ask for a flash wait in a queue and play on
// two lanes, so at most two show at once. It takes no clicks. While the room is the small card
// arriving lines are dropped and no flash starts.
class GiftFlashPanelView : public ui::View {
    Q_OBJECT
public:
    using Message = std::shared_ptr<RCRichMessage>;
    static constexpr size_t kMaxQueued = 100; // the oldest go first
    static constexpr double kHoldSeconds = 6.0;

    explicit GiftFlashPanelView(QWidget *parent = nullptr);
    explicit GiftFlashPanelView(const QRectF &frame, QWidget *parent = nullptr);

    const std::deque<Message> &flashList() const { return m_flashList; }
    GiftFlashView *leftGiftFlash() const { return m_leftGiftFlash; }
    GiftFlashView *rightGiftFlash() const { return m_rightGiftFlash; }

    void addFlashMessage(const Message &message);
    // Starts the head of the queue on a free lane, if there is one.
    void checkFlahMessage();
    // Asks the image loader for the gift's picture and the sender's avatar ahead of the flash.
    void preInitMessage(const Message &message);

    // How long a flash holds: 6 s, or the message's animate_time_min (ms, kept within 0 to 6 s)
    // when a kind-1 flash has a kind-2 flash waiting behind it.
    static double holdTime(const Message &taken, const Message &successor);

private:
    void initializeThePanel();

    std::deque<Message> m_flashList;
    QPointer<GiftFlashView> m_leftGiftFlash;
    QPointer<GiftFlashView> m_rightGiftFlash;
};
