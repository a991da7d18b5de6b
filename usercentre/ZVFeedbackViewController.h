#pragma once

#include "app/ZVBaseViewController.h"
#include "app/ui/RFTextView.h"
#include "platform/ui/gestures/GestureRecognizer.h"
#include "platform/ui/lists/ScrollView.h"
#include "platform/ui/views/Button.h"
#include "usercentre/ZVPhoneTextField.h"

#include <QPointer>

// The question or complaint form any user can send, with a mobile number for the answer. The
// number starts as the user's bound one; a success shows the service's message and goes back.
class ZVFeedbackViewController : public ZVBaseViewController, public ui::GestureRecognizerDelegate {
    Q_OBJECT
public:
    explicit ZVFeedbackViewController(QObject *parent = nullptr);
    // Under "ZVSettings", the settings screen's feedback row.
    static void registerScreens();

    ZVPhoneTextField *phoneTextField() const { return m_phoneTextField; }
    RFTextView *contentTextView() const { return m_contentTextView; }
    ui::ScrollView *scrollView() const { return m_scrollView; }
    ui::Button *feedbackBtn() const { return m_feedbackBtn; }

    void feedbackBtnClick();
    void spaceTap();
    // The tap that ends editing takes only the empty area: a tap into a field gives it the caret.
    bool gestureRecognizerShouldReceiveTouch(ui::GestureRecognizer *recognizer,
                                             const ui::Touch &touch) override;

protected:
    void loadView() override;
    void viewDidLoad() override;

private:
    bool evaluatePhone();
    bool evaluateContent();
    void feedbackWithPhone(const QString &phone, const QString &content);
    void layoutForm();

    QPointer<ZVPhoneTextField> m_phoneTextField;
    QPointer<RFTextView> m_contentTextView;
    QPointer<ui::ScrollView> m_scrollView;
    QPointer<ui::Button> m_feedbackBtn;
};
