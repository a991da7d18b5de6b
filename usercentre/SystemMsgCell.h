#pragma once

#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/views/CopyableLabel.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Label.h"
#include "usercentre/SystemMsgItem.h"

#include <QPointer>

#include <memory>

// A system message card: the title, the time (orange while new, grey after), and the text, which
// a long press or a right click copies. It measures its own height for the list's width.
class SystemMsgCell : public ui::CollectionViewCell {
    Q_OBJECT
public:
    static QString identifier() { return QStringLiteral("SystemMsgCell"); }
    static const QColor kNewTimeColor; // RGB (246, 146, 0)
    static const QColor kOldTimeColor; // RGB (153, 153, 153)

    explicit SystemMsgCell(QWidget *parent = nullptr);

    const std::shared_ptr<SystemMsgItem> &item() const { return m_item; }
    virtual void setItem(const std::shared_ptr<SystemMsgItem> &item);

    ui::Label *titleLabel() const { return m_titleLabel; }
    ui::CopyableLabel *detailLabel() const { return m_detailLabel; }
    ui::Label *dateLabel() const { return m_dateLabel; }

    QSizeF sizeThatFits(const QSizeF &size) const override;

protected:
    void layoutSubviews() override;
    // The height of what comes under the text (the picture) for a width.
    virtual qreal extraHeight(qreal) const { return 0; }
    // The text's frame for the cell's width.
    QRectF detailFrame(qreal width) const;

    std::shared_ptr<SystemMsgItem> m_item;
    ui::Label *m_titleLabel;
    ui::CopyableLabel *m_detailLabel;
    ui::Label *m_dateLabel;
};

// The card of a message with a picture under its text.
class SystemMsgMoreCell : public SystemMsgCell {
    Q_OBJECT
public:
    static QString identifier() { return QStringLiteral("SystemMsgMoreCell"); }

    explicit SystemMsgMoreCell(QWidget *parent = nullptr);

    ui::ImageView *imgView() const { return m_imgView; }
    void setItem(const std::shared_ptr<SystemMsgItem> &item) override;
    // Asks for the message's picture (no placeholder). The list calls it when the card comes on
    // screen, so measuring a thousand cards downloads nothing.
    void loadImage();
    void prepareForReuse() override;

protected:
    void layoutSubviews() override;
    qreal extraHeight(qreal width) const override;

private:
    ui::ImageView *m_imgView;
};

// The row under a message that leads to its target.
class SuffixIndicatorCell : public ui::CollectionViewCell {
    Q_OBJECT
public:
    static QString identifier() { return QStringLiteral("SuffixIndicatorCell"); }
    static constexpr qreal kHeight = 40;

    explicit SuffixIndicatorCell(QWidget *parent = nullptr);

protected:
    void layoutSubviews() override;
    void paintEvent(QPaintEvent *e) override;

private:
    ui::Label *m_textLabel;
};
