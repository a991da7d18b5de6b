#pragma once

#include "platform/ui/views/View.h"

#include <QColor>

#include <functional>
#include <memory>

class RCRichMessage;

namespace ui {
class ImageView;
class Label;
} // namespace ui

// One lane of the gift flash display: a rounded banner with the sender's round avatar and nick
// name, "送出" and the gift's name, and the gift's picture. It flies in from the left, holds, and
// fades out; it is hidden while idle.
class GiftFlashView : public ui::View {
    Q_OBJECT
public:
    static constexpr qreal kWidth = 260;
    static constexpr qreal kHeight = 45;
    static constexpr double kMoveSeconds = 0.25;

    // The two looks: over the video (landscape, or portrait full screen) and inline.
    struct Look {
        QColor background;
        qreal backgroundAlpha;
        QColor caption;
    };
    static Look lookFor(bool statusBarLandscape, int screenPattern);

    explicit GiftFlashView(QWidget *parent = nullptr);

    ui::View *containerView() const { return m_containerView; }
    ui::View *backImageView() const { return m_backImageView; }
    ui::ImageView *senderIcon() const { return m_senderIcon; }
    ui::Label *senderNickname() const { return m_senderNickname; }
    ui::Label *sendCaption() const { return m_sendCaption; }
    ui::ImageView *giftIcon() const { return m_giftIcon; }

    // From the moment a flash is handed over until it has faded out.
    bool active() const { return m_active; }
    // Plays one flash: in the next turn of the main thread it takes the look of the moment and
    // the message's texts and pictures, flies in in 0.25 s, holds holderTime seconds and fades
    // out in 0.25 s; then complete runs.
    void animationWithMessage(const std::shared_ptr<RCRichMessage> &message, double holderTime,
                              std::function<void()> complete);
    void configureUI();

protected:
    void layoutSubviews() override;

private:
    void start(const std::shared_ptr<RCRichMessage> &message, double holderTime,
               std::function<void()> complete);
    void fadeOut(std::function<void()> complete);

    ui::View *m_containerView;
    ui::View *m_backImageView;
    ui::ImageView *m_senderIcon;
    ui::Label *m_senderNickname;
    ui::Label *m_sendCaption;
    ui::ImageView *m_giftIcon;
    bool m_active = false;
};
