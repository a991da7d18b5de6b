#pragma once

#include "platform/ui/lists/TableView.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Label.h"
#include "usercentre/ZVAccountBindModel.h"

#include <QPointer>

#include <memory>

// The rows of the account screen. The status text sits 7 points from the right edge, or 13 points
// into the room of the disclosure arrow when the row has one (the nibs' trailing constant).
class AccountBindCell : public ui::TableViewCell {
    Q_OBJECT
public:
    std::shared_ptr<ZVAccountBindModel> model() const { return m_model; }
    virtual void setModel(const std::shared_ptr<ZVAccountBindModel> &model) = 0;

    ui::Label *captionLabel() const { return m_captionLabel; }
    ui::Label *statusLabel() const { return m_statusLabel; }
    qreal statusLabelTrailing() const { return m_trailing; }

protected:
    AccountBindCell();
    // Status text and colour, with or without the arrow.
    void setStatus(const QString &text, const QColor &color, bool disclosure);
    void layoutSubviews() override;
    virtual qreal captionLeft() const { return 15; }

    std::shared_ptr<ZVAccountBindModel> m_model;
    QPointer<ui::Label> m_captionLabel;
    QPointer<ui::Label> m_statusLabel;
    qreal m_trailing = 7;
};

// The phone section: caption, and the masked number, "修改" or "未绑定".
class AccountBindFirstStyleCell : public AccountBindCell {
    Q_OBJECT
public:
    AccountBindFirstStyleCell() = default;
    void setModel(const std::shared_ptr<ZVAccountBindModel> &model) override;
};

// The outside accounts: icon, caption, the account's name in brackets, "已绑定" or "未绑定".
class AccountBindSecondStyleCell : public AccountBindCell {
    Q_OBJECT
public:
    AccountBindSecondStyleCell();
    void setModel(const std::shared_ptr<ZVAccountBindModel> &model) override;
    ui::ImageView *icon() const { return m_icon; }
    ui::Label *nickNameLabel() const { return m_nickNameLabel; }

protected:
    void layoutSubviews() override;
    qreal captionLeft() const override { return 55; }

private:
    QPointer<ui::ImageView> m_icon;
    QPointer<ui::Label> m_nickNameLabel;
};
