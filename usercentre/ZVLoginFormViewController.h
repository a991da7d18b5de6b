#pragma once

#include "app/ZVBaseViewController.h"
#include "app/net/ZVError.h"

#include <QList>
#include <QPointer>
#include <functional>

#include "platform/ui/lists/TableView.h"
#include "platform/ui/views/Button.h"
#include "usercentre/ZVPhoneTextField.h"

#include <QLineEdit>

// Base of the login, registration, binding and reset forms: one static table of rows the screen
// adds, a footer under them for its buttons, the checks that show a red toast and put the caret
// into the offending field, and the close button that dismisses the whole modal stack.
class ZVLoginFormViewController : public ZVBaseViewController {
    Q_OBJECT
public:
    // Where the forms' captions, texts and buttons start from the screen's edges.
    static constexpr qreal kEdgeInset = 15;

    explicit ZVLoginFormViewController(QObject *parent = nullptr);

    ui::TableView *tableView() const { return m_tableView; }
    bool shouldAutorotate() override { return false; }

    // A close button ("Title_close") on the right of the navigation bar.
    void addCloseBtn();
    void closeClick();

    // The checks shared by the forms, each false after its toast.
    static bool evaluatePhone(ZVPhoneTextField *field, const QString &message);
    static bool evaluateCheckCode(QLineEdit *field); // more than 3 characters
    static bool evaluatePass(QLineEdit *field);      // more than 5 characters
    // The red toast and the caret in the field; false.
    static bool refuse(QWidget *field, const QString &message);

    // What a failed request shows: the service's message, or for a failed connection
    // "网络异常，请稍后重试".
    static QString errorText(const ZVError &error);

    // A wide orange button and a plain text button.
    static ui::Button *mainButton(const QString &title, QWidget *parent);
    static ui::Button *textButton(const QString &title, QWidget *parent);
    static void configureField(QLineEdit *field, const QString &placeholder);
    // An SMS-code field: four digits, typed on the number pad.
    static void configureCodeField(QLineEdit *field, const QString &placeholder);
    // The fields' return keys in order: each moves the caret to the next field that takes it, the
    // last one runs the form's action.
    static void chainReturnKeys(const QList<QLineEdit *> &fields, std::function<void()> action);
    // The caret's move to `field` once something comes later (a delayed call, the answer to the
    // code request): called then, it moves the caret only if the user has left it where it is now.
    // On a busy machine a late answer would otherwise take the caret from the field the user went
    // on to, and what they type next would go into the wrong field.
    static std::function<void()> caretLater(QLineEdit *field);

protected:
    void loadView() override;
    void viewWillDisappear(bool animated) override;

    // A row with a caption on the left, the field filling the rest and an optional widget at the
    // right edge (the send-code button).
    ui::TableViewCell *addFieldRow(const QString &caption, QLineEdit *field, QWidget *accessory = nullptr);
    void addRow(ui::TableViewCell *cell);
    // The footer under the rows; the screen lays its own buttons into it (height in points).
    QWidget *footer(qreal height);
    virtual void layoutFooter(qreal) {}
    virtual void didSelectRow(int) {}
    void endEditing();

private:
    QPointer<ui::TableView> m_tableView;
    QList<QPointer<ui::TableViewCell>> m_rows;
    QPointer<QWidget> m_footer;
};
