#pragma once

#include "platform/ui/views/View.h"

#include <QPixmap>

namespace ui {
class Label;
}

// One flying pill of the simple barrage view: white text on half-transparent black.
class KSBarrageItemView : public ui::View {
    Q_OBJECT
public:
    explicit KSBarrageItemView(const QRectF &frame, QWidget *parent = nullptr);

    void KSBarrageItemViewsetDanmuFont(qreal size);
    void KSBarrageItemViewsetDanmuAlpha(qreal alpha);
    // Shows the text (plain) and sizes the pill to it: the label plus 10 each way.
    void setAvatarWithImage(const QPixmap &image, const QString &content);
    void setAvatarWithImageString(const QString &imageName, const QString &content);
    ui::Label *contentLabel() const { return m_contentLabel; }

private:
    ui::Label *m_contentLabel;
};
