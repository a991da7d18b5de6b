#pragma once

#include "platform/ui/lists/CollectionView.h"

#include <QFont>

namespace ui {
class BlurView;
class ImageView;
class Label;
} // namespace ui

// One page of the banner carousel: the picture whole in front of a darkly blurred, stretched copy
// of itself (over the picture stretched, where it is not opaque), and an optional title strip
// along the bottom.
class CYCollectionViewCell : public ui::CollectionViewCell {
    Q_OBJECT
public:
    CYCollectionViewCell();

    // A picture, or none: then the large placeholder shows centred and the backdrop is empty.
    void setImg(const QPixmap &picture);
    QString title() const { return m_title; }
    void setTitle(const QString &title);

    void setTitleLabelTextColor(const QColor &c);
    void setTitleLabelTextFont(const QFont &f);
    void setTitleLabelBackgroundColor(const QColor &c);
    qreal titleLabelHeight() const { return m_titleLabelHeight; }
    void setTitleLabelHeight(qreal h);
    bool hasConfigured() const { return m_hasConfigured; }
    void setHasConfigured(bool on) { m_hasConfigured = on; }

    ui::ImageView *bgImageView() const { return m_bgImageView; }
    ui::BlurView *blurView() const { return m_blurView; }
    ui::ImageView *imageView() const { return m_imageView; }
    ui::Label *titleLabel() const { return m_titleLabel; }

protected:
    void layoutSubviews() override;

private:
    ui::ImageView *m_bgImageView;
    ui::BlurView *m_blurView;
    ui::ImageView *m_imageView;
    ui::Label *m_titleLabel;
    QString m_title;
    qreal m_titleLabelHeight = 30;
    bool m_hasConfigured = false;
};
