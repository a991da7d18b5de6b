#pragma once

#include "platform/ui/views/Button.h"
#include "platform/ui/views/View.h"

#include <QPointer>

#include <memory>

class UserItem;
class ZVGiftPanelFootView;

class ZVGiftPanelFootViewDelegate {
public:
    virtual ~ZVGiftPanelFootViewDelegate() = default;
    virtual void hanleGiftFootViewSendGift(ZVGiftPanelFootView *footView) = 0;
    virtual void hanleGiftFootViewRecharge(ZVGiftPanelFootView *footView) = 0;
};

// A one-line text whose leading part keeps the label's colour and whose rest is coloured: the
// currency name in white, the amount in gold.
class ZVBalanceLabel : public ui::View {
    Q_OBJECT
public:
    explicit ZVBalanceLabel(QWidget *parent = nullptr);
    void setText(const QString &plainPart, const QString &colouredPart);
    QString text() const { return m_plain + m_coloured; }
    QString colouredPart() const { return m_coloured; }
    QSizeF sizeThatFits(const QSizeF &size) const override;

protected:
    void paintEvent(QPaintEvent *e) override;

private:
    QString m_plain;
    QString m_coloured;
};

// The bar under the gifts of both gift panels: the two balances, the recharge button and the send
// button.
class ZVGiftPanelFootView : public ui::View {
    Q_OBJECT
public:
    explicit ZVGiftPanelFootView(QWidget *parent = nullptr);

    ZVBalanceLabel *zorvHairLabel() const { return m_zorvHairLabel; }   // coin
    ZVBalanceLabel *zorvToothLabel() const { return m_zorvToothLabel; } // cash
    ui::Button *rechargeBtn() const { return m_rechargeBtn; }
    ui::Button *sendGiftBtn() const { return m_sendGiftBtn; }

    void setDelegate(ZVGiftPanelFootViewDelegate *delegate) { m_delegate = delegate; }
    std::shared_ptr<UserItem> model() const { return m_model; }
    // Shows the user's balances ("Zorv毛 %@", "Zorv牙 %@"); nobody shows nothing.
    void setModel(const std::shared_ptr<UserItem> &user);

    void hanleSendGift();
    void hanleRecharge();

protected:
    void layoutSubviews() override;

private:
    ZVBalanceLabel *m_zorvHairLabel;
    ZVBalanceLabel *m_zorvToothLabel;
    ui::Button *m_rechargeBtn;
    ui::Button *m_sendGiftBtn;
    ZVGiftPanelFootViewDelegate *m_delegate = nullptr;
    std::shared_ptr<UserItem> m_model;
};
