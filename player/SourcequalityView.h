#pragma once

#include "platform/ui/views/View.h"

#include <QList>
#include <QSizeF>
#include <QVariantList>
#include <QVariantMap>

#include <functional>
#include <optional>

namespace ui {
class Button;
class ImageView;
class Label;
} // namespace ui

// Where the picker's caption and its n quality buttons go: one row of 74 x 30 cells, 15
// points apart and centred on the picker when they fit, else from x 0 without gaps. The
// row's top comes from the middle button centred at (screen width / 2 + 30, screen height / 2).
struct SourcequalityRowLayout {
    QRectF caption;
    QList<QRectF> buttons;
};
SourcequalityRowLayout sourcequalityRowLayout(int buttonCount, qreal pickerWidth, const QSizeF &screenSize);

// The landscape quality picker over the whole window: a dimmed backdrop, the caption
// "清晰度:" and one button per quality, the one in use selected. A quality tap closes it and
// reports that entry; a tap anywhere else closes it and reports none.
class SourcequalityView : public ui::View {
    Q_OBJECT
public:
    using CompletionBlock = std::function<void(const std::optional<QVariantMap> &quality)>;

    explicit SourcequalityView(QWidget *parent = nullptr);

    void setQualities(const QVariantList &qualities);
    QVariantList qualities() const { return m_qualities; }
    void showWithCurrentQuality(const QString &title, CompletionBlock completionBlock);
    void updateUI(const QString &title);
    void handleTapAction();
    void hanleQualityAction(ui::Button *button);
    void handleLongPress();

    void setDebugBlock(std::function<void()> block) { m_debugBlock = std::move(block); }
    const QList<ui::Button *> &qualityBtnContainer() const { return m_qualityBtnContainer; }
    ui::Label *captionLabel() const { return m_captionLabel; }

    // Held for this long, the caption opens the player's statistics.
    static constexpr double kDebugPressSeconds = 3.0;

protected:
    void layoutSubviews() override;

private:
    ui::Button *getBtn();
    void removeFromParent();
    void addTapGesture();

    QVariantList m_qualities;
    QList<ui::Button *> m_qualityBtnContainer;
    ui::ImageView *m_backImageView = nullptr;
    ui::View *m_btnContainerView = nullptr;
    ui::Label *m_captionLabel = nullptr;
    CompletionBlock m_completionBlock;
    std::function<void()> m_debugBlock;
};
