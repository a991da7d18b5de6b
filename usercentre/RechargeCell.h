#pragma once

#include "platform/ui/lists/CollectionView.h"

#include <memory>

class RechargeProductItem;
namespace ui {
class ImageView;
class Label;
} // namespace ui

// One package in the recharge grid: "NZorv牙", "送NZorv毛" and "￥N", outlined orange with a check
// mark when picked.
class RechargeCell : public ui::CollectionViewCell {
    Q_OBJECT
public:
    explicit RechargeCell(QWidget *parent = nullptr);

    ui::Label *label_0() const { return m_label0; }
    ui::Label *label_1() const { return m_label1; }
    ui::Label *label_2() const { return m_label2; }
    ui::ImageView *selectedImgView() const { return m_selectedImgView; }
    std::shared_ptr<RechargeProductItem> item() const { return m_item; }
    void setItem(const std::shared_ptr<RechargeProductItem> &item);
    // The picked look (orange outline and check mark); the grid's own selection does not touch it.
    void setPicked(bool picked);
    bool isPicked() const { return m_picked; }
    QColor borderColor() const { return m_border; }

protected:
    void layoutSubviews() override;
    void paintEvent(QPaintEvent *e) override;

private:
    ui::Label *m_label0;
    ui::Label *m_label1;
    ui::Label *m_label2;
    ui::ImageView *m_selectedImgView;
    QColor m_border;
    bool m_picked = false;
    std::shared_ptr<RechargeProductItem> m_item;
};
