#pragma once

#include "app/session/AnchorItem.h"
#include "platform/ui/views/View.h"

#include <QMetaType>
#include <QPointer>

#include <functional>
#include <memory>

class IdsFeedItem;

namespace ui {
class ImageView;
class Label;
class TapGestureRecognizer;
} // namespace ui

Q_DECLARE_METATYPE(std::shared_ptr<AnchorItem>)

// The anchor header under the video in portrait: round avatar, nick name, game, fan count and
// the follow button's place. Follows "kNotification_AnchorInfoUpdate" for its own anchor, so a
// follow anywhere in the app updates the count here.
class ZVAnchorBannerView : public ui::View {
    Q_OBJECT
public:
    static constexpr qreal kHeight = 60;
    static inline const QString kNotification_AnchorInfoUpdate =
        QStringLiteral("kNotification_AnchorInfoUpdate");
    // The changed anchor, a std::shared_ptr<AnchorItem>.
    static inline const QString kUserInfoKey_AnchorItem = QStringLiteral("kUserInfoKey_AnchorItem");
    static const QColor kFanCountColor; // (255, 172, 50)

    // The follow button's binding: shows the anchor's followed state and handles its taps.
    using FollowBinder = std::function<void(QWidget *button, const std::shared_ptr<AnchorItem> &anchor)>;

    explicit ZVAnchorBannerView(QWidget *parent = nullptr);

    std::shared_ptr<IdsFeedItem> model() const { return m_model; }
    void setModel(const std::shared_ptr<IdsFeedItem> &model);
    // Before the room's information has come: the name the room was opened by, with the
    // placeholder avatar and no game, fans or follow button. setModel replaces it.
    void showOpeningName(const QString &name);
    void anchorItemUpdate(const std::shared_ptr<AnchorItem> &anchor);
    void iconTaped();
    std::function<void()> anchorIconTapedBlock;

    // Where the follow button sits; the user centre puts its button here with its binding.
    void setFocusbtn(QWidget *button, FollowBinder bind);
    QWidget *focusbtn() const { return m_focusbtn; }

    ui::ImageView *icon() const { return m_icon; }
    ui::Label *nickName() const { return m_nickName; }
    ui::Label *game() const { return m_game; }
    QWidget *seprateLine() const { return m_seprateLine; }
    ui::Label *focusNum() const;
    // The leading part of the fan count drawn in kFanCountColor (the number and its blank).
    int focusNumColouredLength() const;

protected:
    void layoutSubviews() override;

private:
    class FanCountLabel;
    ui::ImageView *m_icon = nullptr;
    ui::TapGestureRecognizer *m_iconTap = nullptr;
    ui::Label *m_nickName = nullptr;
    ui::Label *m_game = nullptr;
    ui::View *m_seprateLine = nullptr;
    FanCountLabel *m_focusNum = nullptr;
    QPointer<QWidget> m_focusbtn;
    FollowBinder m_bindFollow;
    std::shared_ptr<IdsFeedItem> m_model;
};
