/*
 * Runs the strip of face themes between an add button and a button that is either send or
 * settings. Each theme button carries a tag, kThemeTagBase plus its index, and selectTag derives
 * both the highlight and the right-hand button from it. A press selects and tells the delegate,
 * while changeFaceSubjectIndex selects from outside without telling it.
 */
#include "interaction/keyboard/PanelBottomView.h"

#include "platform/ui/lists/ScrollView.h"
#include "platform/ui/system/Window.h"
#include "platform/ui/views/Button.h"

#include <QPointer>

#include <cmath>

namespace {
const QColor kPurple(128, 0, 128);
const char *const kTag = "panelTag";

ui::Button *titledButton(const QString &title, QWidget *parent) {
    auto *button = new ui::Button(parent);
    button->setTitle(title);
    button->setTitleColor(kPurple);
    button->setPixelFont(15);
    return button;
}
} // namespace

PanelBottomView::PanelBottomView(const QRectF &frame, QWidget *parent) : ui::View(frame, parent) {
    // The children are placed by the screen's width, not the frame's, so the view is meant to span
    // the screen.
    const qreal screenW = ui::Screen::mainScreen().bounds().width();
    setBackgroundColor(Qt::white);
    m_addButton = titledButton(QStringLiteral("+"), this);
    m_addButton->setPixelFont(26);
    ui::setFrame(m_addButton, QRectF(0, 0, 40, 40));
    connect(m_addButton, &ui::Button::touchUpInside, this, [this] {
        if (addAction)
            addAction();
    });
    m_picker = new ui::ScrollView(QRectF(40, 0, screenW - 80, 40), this);
    m_sendButton = titledButton(QStringLiteral("发送"), this);
    ui::setFrame(m_sendButton, QRectF(screenW - 40, 0, 40, 40));
    connect(m_sendButton, &ui::Button::touchUpInside, this, [this] {
        if (m_delegate)
            m_delegate->panelBottomViewSendAction(this);
    });
    m_settingsButton = titledButton(QStringLiteral("设置"), this);
    // Shares the send button's place; selectTag shows one of the two and hides the other.
    ui::setFrame(m_settingsButton, QRectF(screenW - 40, 0, 40, 40));
    m_settingsButton->hide();
    connect(m_settingsButton, &ui::Button::touchUpInside, this, [this] {
        if (setAction)
            setAction();
    });
}

void PanelBottomView::loadfaceThemePickerSource(const FaceThemeModels &themes) {
    qDeleteAll(m_themeButtons);
    m_themeButtons.clear();
    for (int i = 0; i < themes.size(); ++i) {
        auto *button = new ui::Button(m_picker->contentView());
        // A null theme keeps an untitled button, so tags still match list positions.
        button->setTitle(themes[i] ? themes[i]->themeDecribe() : QString());
        button->setTitleColor(Qt::darkGray);
        button->setTitleColor(kPurple, ui::ControlState::Selected);
        button->setPixelFont(14);
        button->setProperty(kTag, kThemeTagBase + i);
        button->setSelected(i == 0);
        ui::setFrame(button, QRectF(40 * i, 0, 40, 40));
        QPointer<ui::Button> guard(button);
        connect(button, &ui::Button::touchUpInside, this, [this, guard] {
            if (guard)
                themePressed(guard);
        });
        button->show();
        m_themeButtons << button;
    }
    const qreal pickerW = ui::frame(m_picker).width();
    // The width is rounded up to whole picker widths. With a 295-point picker, 5 themes end at 200
    // and give one width, 8 end at 320 and give 590; an exact fit adds a further width. The test
    // on pickerW avoids dividing by zero on a narrow screen.
    if (!m_themeButtons.isEmpty() && pickerW > 0) {
        const qreal right = ui::frame(m_themeButtons.last()).right();
        m_picker->setContentSize(QSizeF(std::floor(right / pickerW + 1) * pickerW, 40));
    }
}

void PanelBottomView::selectTag(int tag) {
    for (ui::Button *button : m_themeButtons)
        button->setSelected(button->property(kTag).toInt() == tag);
    // The first theme goes with the send button and each later one with settings.
    m_settingsButton->setHidden(tag < kThemeTagBase + 1);
    m_sendButton->setHidden(tag > kThemeTagBase);
}

void PanelBottomView::changeFaceSubjectIndex(int index) {
    // Theme buttons are 40 points wide, so index 3 scrolls to 120 and brings its button to the
    // picker's left edge.
    m_picker->setContentOffset(QPointF(40 * index, 0), true);
    selectTag(kThemeTagBase + index);
}

void PanelBottomView::themePressed(ui::Button *button) {
    const int tag = button->property(kTag).toInt();
    selectTag(tag);
    if (m_delegate)
        m_delegate->panelBottomViewDidPickerFaceSubjectIndex(this, tag - kThemeTagBase);
}
