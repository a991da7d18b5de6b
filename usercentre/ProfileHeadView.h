#pragma once

#include "app/ZVRedBadgeView.h"
#include "app/session/UserAllItem.h"
#include "platform/ui/views/Button.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/View.h"

#include <QImage>
#include <QPixmap>
#include <QPointer>

#include <memory>

// The me screen's 245-point header: the avatar over a blurred copy of itself, the nick name or a
// login prompt, the room id, follower count and income button of an anchor, the two balances, the
// entries to settings, messages, recharge and tasks, and a red dot for unread system messages.
class ProfileHeadView : public ui::View {
    Q_OBJECT
public:
    static constexpr qreal kBlurRadius = 30; // points
    static qreal headHight() { return 245.0; }

    explicit ProfileHeadView(QWidget *parent = nullptr);

    std::shared_ptr<UserAllItem> item() const { return m_item; }
    // None when logged out.
    void setItem(const std::shared_ptr<UserAllItem> &item);

    // The balance line of a user.
    static QString moneyText(const UserItem &user);

    ui::Button *settingsBtn() const { return m_settingsBtn; }
    ui::Button *nameBtn() const { return m_nameBtn; }
    ui::Button *informationBtn() const { return m_informationBtn; }
    ui::Button *rechargeBtn() const { return m_rechargeBtn; }
    ui::Button *incomeBtn() const { return m_incomeBtn; }
    ui::Button *taskBtn() const { return m_taskBtn; }
    ui::View *iconContainer() const { return m_iconContainer; }
    ui::ImageView *avatarBGImgView() const { return m_avatarBGImgView; }
    ui::ImageView *avatarImgView() const { return m_avatarImgView; }
    ui::View *anchorContainer() const { return m_anchorContainer; }
    ui::Label *roomIDLabel() const { return m_roomIDLabel; }
    ui::Label *focusNumLabel() const { return m_focusNumLabel; }
    ui::View *moneyContainer() const { return m_moneyContainer; }
    ui::Label *moneyLabel() const { return m_moneyLabel; }
    ZVRedBadgeView *redBadgeView() const { return m_redBadgeView; }

    // Blurs asked for, and results dropped because a newer avatar came first (tests, benchmarks).
    int blursRequested() const { return m_blursRequested; }
    int staleBlursDropped() const { return m_staleBlurs; }

signals:
    // The blurred backdrop changed (it arrives from a worker thread some time after the avatar).
    void backdropChanged();

protected:
    void layoutSubviews() override;

private:
    void setAvatarImage(const QPixmap &image);

    std::shared_ptr<UserAllItem> m_item;
    QPointer<ui::Button> m_settingsBtn, m_nameBtn, m_informationBtn, m_rechargeBtn, m_incomeBtn, m_taskBtn;
    QPointer<ui::View> m_iconContainer, m_anchorContainer, m_moneyContainer;
    QPointer<ui::ImageView> m_avatarBGImgView, m_avatarImgView;
    QPointer<ui::Label> m_roomCaption, m_roomIDLabel, m_focusNumLabel, m_moneyLabel;
    QPointer<ZVRedBadgeView> m_redBadgeView;
    // The address shown, and whether its picture is in: a refresh with the same address keeps it.
    QString m_avatarAddress;
    bool m_avatarLoaded = false;
    qint64 m_blurSourceKey = 0;
    QImage m_blurSource;
    quint64 m_avatarGeneration = 0; // a blur made for an older avatar is dropped
    int m_blursRequested = 0;
    int m_staleBlurs = 0;
};
