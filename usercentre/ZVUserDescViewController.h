#pragma once

#include "app/ZVBaseViewController.h"
#include "platform/ui/lists/ScrollView.h"

#include <QPlainTextEdit>
#include <QPointer>

#include "platform/ui/views/Label.h"

// A text view that knows whether an input method is composing (its pending text is not yet in
// the document).
class ZVComposingTextView : public QPlainTextEdit {
    Q_OBJECT
public:
    using QPlainTextEdit::QPlainTextEdit;
    bool isComposing() const { return m_composing; }

protected:
    void inputMethodEvent(QInputMethodEvent *event) override;

private:
    bool m_composing = false;
};

// The self-description editor: at most 30 UTF-16 units, a counter of what is left, and a save of
// its own.
class ZVUserDescViewController : public ZVBaseViewController {
    Q_OBJECT
public:
    static constexpr qsizetype kMaxLength = 30;

    explicit ZVUserDescViewController(QObject *parent = nullptr);
    static void registerScreens(); // under "ZVSettings"

    // The text cut to kMaxLength units, never between the two halves of a surrogate pair.
    static QString cutText(const QString &text);
    // What the counter shows for a text of `length` units (never below 0).
    static qsizetype remainingCount(qsizetype length);

    ui::ScrollView *containerScrollView() const { return m_containerScrollView; }
    ZVComposingTextView *introduceTextView() const { return m_introduceTextView; }
    ui::Label *countLabel() const { return m_countLabel; }

    void saveBtnClick();

protected:
    void loadView() override;
    void viewDidLoad() override;

private:
    void textViewDidChange();
    void updateCount();

    QPointer<ui::ScrollView> m_containerScrollView;
    QPointer<ZVComposingTextView> m_introduceTextView;
    QPointer<ui::Label> m_countLabel;
    bool m_saving = false;
};
