#pragma once

#include "platform/ui/views/View.h"

#include <QStringList>
#include <functional>

namespace ui {

class Window;

// In-window alerts and action sheets. They never block: show() returns at once and the answer comes
// later through the callback with the tapped button's index. They sit in an alert-level window over
// everything else, with the content dimmed behind them. Each deletes itself when dismissed.
class AlertBase : public View {
    Q_OBJECT
public:
    using Handler = std::function<void(int buttonIndex)>;

    int tag() const { return m_tag; }
    void setTag(int t) { m_tag = t; }
    int numberOfButtons() const { return int(m_buttons.size()); }
    QString buttonTitleAtIndex(int i) const { return m_buttons.value(i); }
    int addButtonWithTitle(const QString &title);
    int cancelButtonIndex() const { return m_cancelIndex; }
    void setCancelButtonIndex(int i) { m_cancelIndex = i; }
    QString title() const { return m_title; }

    // The answer: called once with the tapped button's index, before the alert goes away.
    void setClickedHandler(Handler h) { m_onClick = std::move(h); }
    // Called once when the alert has gone, whatever the reason.
    void setDismissHandler(std::function<void()> h) { m_onDismiss = std::move(h); }

    void show();
    bool isVisible() const { return m_shown; }
    // Acts as a tap on the button: runs the handler, then dismisses.
    void clickButtonAtIndex(int index);
    // Dismisses without calling the clicked handler.
    void dismissWithClickedButtonIndex(int index, bool animated);

    // Alerts and sheets on screen, oldest first (tests read them).
    static QList<AlertBase *> visibleAlerts();

protected:
    explicit AlertBase(const QString &title);
    virtual void build() = 0;
    virtual void placeForShow() = 0;

    QString m_title;
    QStringList m_buttons;
    int m_cancelIndex = -1;

private:
    int m_tag = 0;
    bool m_shown = false;
    bool m_dismissed = false;
    Handler m_onClick;
    std::function<void()> m_onDismiss;
};

// A centred alert: title, message and buttons; the cancel button is index 0, the others follow.
class AlertView : public AlertBase {
    Q_OBJECT
public:
    AlertView(const QString &title, const QString &message, const QString &cancelButtonTitle,
              const QStringList &otherButtonTitles = {});
    QString message() const { return m_message; }

protected:
    void build() override;
    void placeForShow() override;
    void layoutSubviews() override;

private:
    QString m_message;
    View *m_box = nullptr;
};

// A sheet of buttons rising from the bottom. Built with titles the phone's way: the destructive
// button first, then the others, the cancel button last; or button by button with addButtonWithTitle
// and setCancelButtonIndex. The cancel button is always drawn apart at the bottom.
class ActionSheet : public AlertBase {
    Q_OBJECT
public:
    enum class Style { Default = 0, BlackTranslucent = 1 };
    explicit ActionSheet(const QString &title, const QString &cancelButtonTitle = {},
                         const QString &destructiveButtonTitle = {},
                         const QStringList &otherButtonTitles = {});
    int destructiveButtonIndex() const { return m_destructiveIndex; }
    void setDestructiveButtonIndex(int i) { m_destructiveIndex = i; }
    void setStyle(Style s) { m_style = s; }
    void showInView(QWidget *) { show(); } // sheets always go over everything

protected:
    void build() override;
    void placeForShow() override;
    void layoutSubviews() override;
    void mouseReleaseEvent(QMouseEvent *e) override;

private:
    int m_destructiveIndex = -1;
    Style m_style = Style::Default;
    View *m_panel = nullptr;
};

} // namespace ui
