#pragma once

#include "interaction/keyboard/MoreItem.h"

#include "platform/ui/views/View.h"

#include <functional>

namespace ui {
class Button;
class Label;
} // namespace ui

// One entry of the more panel: a 60-point icon button over its title.
class MoreItemView : public ui::View {
    Q_OBJECT
public:
    explicit MoreItemView(const QRectF &frame, QWidget *parent = nullptr);

    void updateViewWithItem(const MoreItem &item);
    std::function<void(MoreItemView *)> itemViewAction;
    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }
    ui::Button *iconButton() const { return m_iconButton; }
    ui::Label *nameLabel() const { return m_nameLabel; }

private:
    ui::Button *m_iconButton;
    ui::Label *m_nameLabel;
    int m_tag = 0;
};
