#pragma once

#include "interaction/keyboard/FaceThemeModel.h"

#include "platform/ui/views/View.h"

#include <functional>

class PanelBottomView;
namespace ui {
class Button;
class ScrollView;
} // namespace ui

class PanelBottomViewDelegate {
public:
    virtual ~PanelBottomViewDelegate() = default;
    virtual void panelBottomViewDidPickerFaceSubjectIndex(PanelBottomView *, int /*index*/) {}
    virtual void panelBottomViewSendAction(PanelBottomView *) {}
};

// The face panel's 40-point theme bar: an add button, the themes' buttons (tag 100 + index) in a
// sideways picker, and "发送" for theme 0 or "设置" for the others at the right end.
class PanelBottomView : public ui::View {
    Q_OBJECT
public:
    static constexpr int kThemeTagBase = 100;

    explicit PanelBottomView(const QRectF &frame, QWidget *parent = nullptr);

    PanelBottomViewDelegate *delegate() const { return m_delegate; }
    void setDelegate(PanelBottomViewDelegate *delegate) { m_delegate = delegate; }
    std::function<void()> addAction;
    std::function<void()> setAction;

    void loadfaceThemePickerSource(const FaceThemeModels &themes);
    void changeFaceSubjectIndex(int index);

    ui::Button *sendButton() const { return m_sendButton; }
    ui::Button *settingsButton() const { return m_settingsButton; }
    ui::ScrollView *themePicker() const { return m_picker; }
    const QList<ui::Button *> &themeButtons() const { return m_themeButtons; }

private:
    void selectTag(int tag);
    void themePressed(ui::Button *button);

    PanelBottomViewDelegate *m_delegate = nullptr;
    ui::Button *m_addButton;
    ui::ScrollView *m_picker;
    ui::Button *m_sendButton;
    ui::Button *m_settingsButton;
    QList<ui::Button *> m_themeButtons;
};
