/*
 * Covers the key window with a dimmed row of quality buttons and hands the choice to a completion
 * block. setQualities() builds the buttons; showWithCurrentQuality() then marks the current one,
 * stores the block and puts the view up. Either kind of tap takes the view down before the block
 * runs: a button passes its quality's map, the tap recognizer passes nullopt. Buttons and
 * qualities are matched by index, so both lists are replaced together.
 */
#include "player/SourcequalityView.h"

#include "platform/ui/gestures/LongPressGestureRecognizer.h"
#include "platform/ui/gestures/TapGestureRecognizer.h"
#include "platform/ui/system/Application.h"
#include "platform/ui/system/Window.h"
#include "platform/ui/views/Button.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Images.h"
#include "platform/ui/views/Label.h"

namespace {
constexpr qreal kCellWidth = 74;
constexpr qreal kCellHeight = 30;
constexpr qreal kPitch = 89; // a cell and the 15 points after it
} // namespace

SourcequalityRowLayout sourcequalityRowLayout(int buttonCount, qreal pickerWidth, const QSizeF &screenSize) {
    SourcequalityRowLayout row;
    const int n = std::max(0, buttonCount);
    const qreal top = screenSize.height() * 0.5 - kCellHeight / 2;
    // The caption takes one pitch and each button another, the last gap included. With 3 buttons
    // in 667 points, c = (667 - 356) / 2 = 155.5 and the buttons start at 244.5, 333.5 and 422.5.
    const qreal c = (pickerWidth - (n * kPitch + kPitch)) * 0.5;
    const qreal left = c > 0 ? c : 0;
    // A row that does not fit with its gaps starts at 0 and closes up: 3 buttons in 320 points
    // give c = -18, so they start at 74, 148 and 222.
    const qreal pitch = c > 0 ? kPitch : kCellWidth;
    row.caption = QRectF(left, top, kCellWidth, kCellHeight);
    for (int i = 0; i < n; ++i)
        row.buttons << QRectF(left + pitch * (i + 1), top, kCellWidth, kCellHeight);
    return row;
}

SourcequalityView::SourcequalityView(QWidget *parent) : ui::View(parent) {
    // The backdrop is a sibling of the button container, created first to lie beneath it; its
    // alpha therefore leaves the caption and buttons opaque.
    m_backImageView = new ui::ImageView(this);
    m_backImageView->setBackgroundColor(Qt::black);
    ui::setAlpha(m_backImageView, 0.8);
    ui::setAutoresizingMask(m_backImageView, ui::FlexibleSize);
    m_btnContainerView = new ui::View(this);
    ui::setAutoresizingMask(m_btnContainerView, ui::FlexibleSize);
    m_captionLabel = new ui::Label(QStringLiteral("清晰度:"), m_btnContainerView);
    m_captionLabel->setTextColor(Qt::white);
    m_captionLabel->setPixelFont(16);
    ui::setFrame(m_captionLabel, QRectF(0, 0, kCellWidth, kCellHeight));
    addTapGesture();
}

void SourcequalityView::addTapGesture() {
    auto *longPress = new ui::LongPressGestureRecognizer(m_captionLabel);
    longPress->setMinimumPressDuration(kDebugPressSeconds);
    ui::setUserInteractionEnabled(m_captionLabel, true);
    ui::addGestureRecognizer(m_captionLabel, longPress);
    // Every report of the press (began, each move, ended) runs the debug block, which ignores
    // repeats.
    connect(longPress, &ui::GestureRecognizer::action, this, [this] { handleLongPress(); });
    auto *tap = new ui::TapGestureRecognizer(this);
    ui::addGestureRecognizer(this, tap);
    connect(tap, &ui::GestureRecognizer::action, this, [this](ui::GestureRecognizer *recognizer) {
        if (recognizer->state() == ui::GestureState::Ended)
            handleTapAction();
    });
}

// The button comes back without a parent; setQualities() places it in the container. Its handler
// reads the index that updateUI() sets later.
ui::Button *SourcequalityView::getBtn() {
    auto *button = new ui::Button;
    ui::setFrame(button, QRectF(0, 0, kCellWidth, kCellHeight));
    button->setPixelFont(16);
    button->setTitleColor(Qt::white, ui::ControlState::Normal);
    button->setTitleColor(QColor(255, 172, 50), ui::ControlState::Selected);
    button->setBackgroundImage(ui::imageNamed(QStringLiteral("room_fullscreen_resolution_selectbg")),
                               ui::ControlState::Normal);
    button->setBackgroundImage(ui::imageNamed(QStringLiteral("room_fullscreen_resolution_selectbg_hint")),
                               ui::ControlState::Selected);
    connect(button, &ui::Button::touchUpInside, this, [this, button] { hanleQualityAction(button); });
    return button;
}

void SourcequalityView::setQualities(const QVariantList &qualities) {
    m_qualities = qualities;
    // The old buttons are deleted before the list is cleared, as the list holds the only pointers
    // kept to them here.
    qDeleteAll(m_qualityBtnContainer);
    m_qualityBtnContainer.clear();
    for (qsizetype i = 0; i < qualities.size(); ++i)
        m_qualityBtnContainer << getBtn();
    for (qsizetype i = 0; i < qualities.size(); ++i) {
        ui::Button *button = m_qualityBtnContainer[i];
        ui::addSubview(m_btnContainerView, button);
        button->setTitle(qualities[i].toMap().value(QStringLiteral("title")).toString());
    }
    setNeedsLayout();
}

void SourcequalityView::showWithCurrentQuality(const QString &title, CompletionBlock completionBlock) {
    updateUI(title);
    m_completionBlock = std::move(completionBlock);
    removeFromParent();
    // Without a key window the picker stays down, though the new block is already stored.
    ui::Window *window = ui::Application::shared().keyWindow();
    if (!window)
        return;
    ui::addSubview(window, this);
    setFrame(ui::bounds(window));
    raise();
    layoutIfNeeded();
}

void SourcequalityView::updateUI(const QString &title) {
    for (ui::Button *button : m_qualityBtnContainer)
        button->setSelected(false);
    for (qsizetype i = 0; i < m_qualities.size() && i < m_qualityBtnContainer.size(); ++i) {
        const QString entryTitle = m_qualities[i].toMap().value(QStringLiteral("title")).toString();
        ui::Button *button = m_qualityBtnContainer[i];
        button->setProperty("qualityIndex", int(i));
        // A null title selects nothing. The check is needed because Qt's == treats null and empty
        // strings as equal, so an entry without a title would match.
        button->setSelected(!title.isNull() && title == entryTitle);
        button->setTitle(entryTitle);
    }
}

void SourcequalityView::removeFromParent() {
    if (parentWidget())
        ui::removeFromSuperview(this);
}

void SourcequalityView::handleTapAction() {
    removeFromParent();
    if (m_completionBlock)
        m_completionBlock(std::nullopt);
}

void SourcequalityView::hanleQualityAction(ui::Button *button) {
    removeFromParent();
    // The index is looked up in the current list, and one outside it reports nothing.
    const int index = button->property("qualityIndex").toInt();
    if (m_completionBlock && index >= 0 && index < m_qualities.size())
        m_completionBlock(m_qualities[index].toMap());
}

void SourcequalityView::handleLongPress() {
    if (m_debugBlock)
        m_debugBlock();
}

void SourcequalityView::layoutSubviews() {
    ui::setFrame(m_backImageView, bounds());
    ui::setFrame(m_btnContainerView, bounds());
    // The row's height on screen comes from the main screen, its horizontal centring from this
    // view's own width.
    const QSizeF screen = ui::Screen::mainScreen().bounds().size();
    const SourcequalityRowLayout row =
        sourcequalityRowLayout(int(m_qualityBtnContainer.size()), bounds().width(), screen);
    ui::setFrame(m_captionLabel, row.caption);
    for (qsizetype i = 0; i < m_qualityBtnContainer.size(); ++i)
        ui::setFrame(m_qualityBtnContainer[i], row.buttons.value(i));
}
