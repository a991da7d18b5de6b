#pragma once

#include "platform/ui/views/View.h"

#include <QPixmap>
#include <QPointer>

#include <memory>

class AnchorItem;
class QLabel;
namespace ui {
class Button;
class ImageView;
class Label;
} // namespace ui

// The anchor page's 290-point header: the anchor's blurred avatar as backdrop (stretched by a
// pull-down), the round avatar, nick name, gender, room id and follower count, and at its foot the
// follow button and live-notice bell, or "自己" on the user's own page.
class AnchorTableHeadView : public ui::View {
    Q_OBJECT
public:
    static constexpr qreal kHeight = 290;
    static constexpr double kBlurRadius = 100;

    explicit AnchorTableHeadView(const QRectF &frame, QWidget *parent = nullptr);

    std::shared_ptr<AnchorItem> item() const { return m_item; }
    void setItem(const std::shared_ptr<AnchorItem> &item);
    // y is the table's (negative) vertical offset; the backdrop grows to fill the pulled area.
    void updateUIWithOffset(qreal y);

    bool isFollowBusy() const { return m_isFollowBusy; }
    void followBtnClick();
    void alarmBtnClick();

    ui::ImageView *avatarImageView() const { return m_avatarImageView; }
    ui::ImageView *genderImageView() const { return m_genderImageView; }
    ui::ImageView *blurImageView() const { return m_blurImageView; }
    QLabel *roomIDLabel() const { return m_roomIDLabel; }
    QLabel *focusNumLabel() const { return m_focusNumLabel; }
    ui::Label *nickNameLabel() const { return m_nickNameLabel; }
    ui::View *bottomContainer() const { return m_bottomContainer; }
    ui::Button *followBtn() const;
    ui::Button *alarmBtn() const { return m_alarmBtn; }
    QLabel *selfLabel() const { return m_selfLabel; }
    // The blurred backdrop as last set (null until one is made).
    QPixmap backdrop() const { return m_backdrop; }

    // True on the logged-in user's own page (both ids present and equal).
    static bool isOwnPage(const AnchorItem *item);

signals:
    void backdropChanged();

protected:
    void layoutSubviews() override;

private:
    void refreshViewWithAnimated(bool animated);
    void updateBottomContain();
    void setAvatarImage(const QPixmap &image);
    void followAction();
    void clearData();

    bool m_isFollowBusy = false;
    ui::ImageView *m_avatarImageView;
    ui::ImageView *m_genderImageView;
    QLabel *m_roomIDLabel;
    QLabel *m_focusNumLabel;
    ui::View *m_bottomContainer;
    ui::Label *m_nickNameLabel;
    class FollowButton;
    FollowButton *m_followBtn;
    ui::Button *m_alarmBtn;
    QLabel *m_selfLabel;
    ui::ImageView *m_blurImageView;
    std::shared_ptr<AnchorItem> m_item;
    QPixmap m_backdrop;
    QString m_avatarAsked;          // the avatar address last asked for; null before any
    quint64 m_avatarGeneration = 0; // a blur made for an older avatar is dropped
    qreal m_pull = 0;
};
