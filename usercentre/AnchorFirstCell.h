#pragma once

#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/views/Button.h"

#include <QPointer>

#include <memory>

class AnchorItem;
namespace ui {
class Label;
} // namespace ui

// The anchor page's text rows: a wrapped text with, for a live anchor, a live button at its right
// that opens the room. The room description row (AnchorFirstCell) and the self-description row
// (AnchorSecondCell) differ in what they show and when the button stays.
class AnchorTextCell : public ui::CollectionViewCell {
    Q_OBJECT
public:
    explicit AnchorTextCell(QWidget *parent = nullptr);

    ui::Label *contentLabel() const { return m_contentLabel; }
    ui::Button *liveBtn() const { return m_liveBtn; }
    std::shared_ptr<AnchorItem> item() const { return m_item; }

    QSizeF sizeThatFits(const QSizeF &size) const override;
    void liveBtnClick();

protected:
    void layoutSubviews() override;
    void showText(const std::shared_ptr<AnchorItem> &item, const QString &text, bool keepButton,
                  bool hideButton);

private:
    qreal textWidth(qreal cellWidth) const;

    ui::Label *m_contentLabel;
    ui::Button *m_liveBtn;
    std::shared_ptr<AnchorItem> m_item;
};

class AnchorFirstCell : public AnchorTextCell {
    Q_OBJECT
public:
    using AnchorTextCell::AnchorTextCell;
    void setItem(const std::shared_ptr<AnchorItem> &item);
};

class AnchorSecondCell : public AnchorTextCell {
    Q_OBJECT
public:
    static inline const QString kEmptyDetail = QStringLiteral("这家伙很懒，什么都没留下");
    using AnchorTextCell::AnchorTextCell;
    ui::Label *anchorDescLabel() const { return contentLabel(); }
    void setItem(const std::shared_ptr<AnchorItem> &item);
};
