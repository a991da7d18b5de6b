/*
 * Builds the feedback form in code, checks it and submits it. loadView creates the widgets,
 * layoutForm places them when the root view lays out, and viewDidLoad fills in the phone number. A
 * press on the button checks the phone and then the text, and sends a request when both pass. The
 * button stays disabled from then until the success or the failure callback runs. Both callbacks
 * reach the controller through a QPointer, because the answer may come after the page has gone.
 */
#include "usercentre/ZVFeedbackViewController.h"

#include "app/TipManager.h"
#include "app/net/ZVAPIRequest.h"
#include "app/session/UserViewModel.h"
#include "app/util/UIStoryboard+Util.h"
#include "app/util/ZVInputChecker.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/gestures/TapGestureRecognizer.h"
#include "platform/ui/lists/ScrollView.h"
#include "platform/ui/system/SystemKeyboard.h"
#include "platform/ui/views/Button.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/View.h"
#include "usercentre/ZVLoginFormViewController.h"
#include "usercentre/ZVPhoneTextField.h"

#include <QKeyEvent>

namespace {

const QColor kBackground(237, 234, 229);
constexpr qreal kRowHeight = 50;
constexpr qreal kTextHeight = 160;

constexpr qreal kEdge = ZVLoginFormViewController::kEdgeInset;

// The form's text view: unlike the chat bar's, Return types a new line, and the keyboard's return
// key says so ("换行", also on an empty text). Its text keeps the forms' edge.
class FeedbackTextView : public RFTextView {
public:
    explicit FeedbackTextView(QWidget *parent) : RFTextView(parent) {
        ui::setReturnKeyType(this, ui::ReturnKeyType::Default);
        ui::setEnablesReturnKeyAutomatically(this, false);
        setFormInset(kEdge);
    }

protected:
    // Return and Enter go straight to QPlainTextEdit, past RFTextView's own key handling, so they
    // insert a line break. Other keys still get the RFTextView behaviour.
    void keyPressEvent(QKeyEvent *e) override {
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)
            QPlainTextEdit::keyPressEvent(e);
        else
            RFTextView::keyPressEvent(e);
    }
};

} // namespace

ZVFeedbackViewController::ZVFeedbackViewController(QObject *parent) : ZVBaseViewController(parent) {
    setObjectName(QStringLiteral("ZVFeedbackViewController"));
    setTitle(QStringLiteral("意见反馈"));
    setHidesBottomBarWhenPushed(true);
}

void ZVFeedbackViewController::registerScreens() {
    UIStoryboardUtil::registerViewController(QStringLiteral("ZVSettings"),
                                             QStringLiteral("ZVFeedbackViewController"),
                                             [] { return new ZVFeedbackViewController; });
}

void ZVFeedbackViewController::loadView() {
    auto *root = new ui::LayoutView;
    root->setBackgroundColor(kBackground);
    m_scrollView = new ui::ScrollView(root);
    QWidget *content = m_scrollView->contentView();

    auto *phoneRow = new ui::View(content);
    phoneRow->setObjectName(QStringLiteral("phoneRow"));
    phoneRow->setBackgroundColor(Qt::white);
    auto *caption = new ui::Label(QStringLiteral("手机号"), phoneRow);
    caption->setPixelFont(15);
    caption->setTextColor(QColor(51, 51, 51));
    ui::setFrame(caption, QRectF(kEdge, 0, 70, kRowHeight));
    m_phoneTextField = new ZVPhoneTextField(phoneRow);
    ZVLoginFormViewController::configureField(m_phoneTextField, QStringLiteral("请输入手机号"));

    m_contentTextView = new FeedbackTextView(content);
    m_contentTextView->setFrameShape(QFrame::NoFrame);
    // A plain text edit paints its viewport with the palette's Base role, so the white is set
    // there. Starting from a copy of the current palette keeps the other colours.
    QPalette white = m_contentTextView->palette();
    white.setColor(QPalette::Base, Qt::white);
    m_contentTextView->setPalette(white);
    m_feedbackBtn = ZVLoginFormViewController::mainButton(QStringLiteral("提交"), content);
    connect(m_feedbackBtn, &ui::Button::touchUpInside, this, &ZVFeedbackViewController::feedbackBtnClick);

    // A tap on the empty area puts the keyboard away; the fields and the button keep their own.
    auto *tap = new ui::TapGestureRecognizer(this);
    tap->setDelegate(this);
    connect(tap, &ui::GestureRecognizer::action, this, &ZVFeedbackViewController::spaceTap);
    ui::addGestureRecognizer(content, tap);

    root->onLayout = [this] { layoutForm(); };
    setView(root);
}

// Stacks the rows at fixed heights, and only the widths follow the view. The phone row starts at
// 20, the text at 20 + 50 + 10 = 80 and the button at 80 + 160 + 30 = 270, so the content ends at
// 270 + 44 + 20 = 334. With the 64 above the scroll view, a view lower than 398 can't show the
// whole form without scrolling. A new row has to be added to these sums as well as to loadView.
void ZVFeedbackViewController::layoutForm() {
    const QRectF b = ui::bounds(view());
    // The form starts under the navigation bar.
    ui::setFrame(m_scrollView, QRectF(0, 64, b.width(), qMax<qreal>(0, b.height() - 64)));
    const qreal w = b.width();
    QWidget *phoneRow = m_phoneTextField->parentWidget();
    ui::setFrame(phoneRow, QRectF(0, 20, w, kRowHeight));
    // This frame is relative to the phone row. The caption ends at kEdge + 70 and the field starts
    // 5 further on; taking both edges and the 75 off the width makes it end at w - kEdge, level
    // with the button's right side.
    ui::setFrame(m_phoneTextField, QRectF(kEdge + 75, 5, w - 2 * kEdge - 75, kRowHeight - 10));
    ui::setFrame(m_contentTextView, QRectF(0, 20 + kRowHeight + 10, w, kTextHeight));
    const qreal buttonTop = 20 + kRowHeight + 10 + kTextHeight + 30;
    ui::setFrame(m_feedbackBtn, QRectF(kEdge, buttonTop, w - 2 * kEdge, 44));
    m_scrollView->setContentSize(QSizeF(w, buttonTop + 44 + 20));
}

void ZVFeedbackViewController::viewDidLoad() {
    // A user without a bound phone has "未绑定" here, which the field refuses.
    if (const auto all = UserViewModel::sharedInstance().curUserAll(); all && all->user()) {
        const QString mobile = all->user()->mobile();
        // An empty number leaves the field as loadView set it up, for the user to type one.
        if (!mobile.isEmpty())
            m_phoneTextField->setPhoneNumString(mobile);
    }
    m_contentTextView->setPlaceHolder(QStringLiteral("请留下您的问题，方便我们答复。"));
    m_scrollView->setAlwaysBounceVertical(true);
}

// Walks from the touched widget up through its parents to the view the recognizer sits on, so a
// touch on a child inside a control, such as the text view's viewport, counts as the control. The
// phone row and its caption aren't in the test, so a tap on them ends editing too. A control added
// to the form that needs its own touches must be added here.
bool ZVFeedbackViewController::gestureRecognizerShouldReceiveTouch(ui::GestureRecognizer *recognizer,
                                                                   const ui::Touch &touch) {
    for (const QWidget *w = touch.view; w && w != recognizer->view(); w = w->parentWidget())
        if (w == m_phoneTextField || w == m_contentTextView || w == m_feedbackBtn)
            return false;
    return true;
}

void ZVFeedbackViewController::spaceTap() {
    // The view's focusWidget gives whichever child last took the focus, so the fields needn't be
    // tried one by one. It is null when none has had it.
    if (QWidget *focused = view()->focusWidget())
        focused->clearFocus();
}

bool ZVFeedbackViewController::evaluatePhone() {
    return ZVLoginFormViewController::evaluatePhone(m_phoneTextField, QStringLiteral("手机号码不正确！"));
}

// The right-hand side runs only for an empty text; what refuse returns is then the result.
bool ZVFeedbackViewController::evaluateContent() {
    // Blanks count as text: the service decides what a question is.
    return !m_contentTextView->toPlainText().isEmpty() ||
           ZVLoginFormViewController::refuse(m_contentTextView, QStringLiteral("请留下您的问题！"));
}

void ZVFeedbackViewController::feedbackBtnClick() {
    // A refused phone ends the test before the text is looked at, so with both fields wrong the
    // user is told about the phone first.
    if (!evaluatePhone() || !evaluateContent())
        return;
    feedbackWithPhone(m_phoneTextField->phoneNumString(), m_contentTextView->toPlainText());
}

void ZVFeedbackViewController::feedbackWithPhone(const QString &phone, const QString &content) {
    // The service takes the contact number under "title".
    const QVariantMap params{{QStringLiteral("title"), phone}, {QStringLiteral("content"), content}};
    // Disabled before the request goes out, so a second press can't send the same text again while
    // the first is pending. Both callbacks have to enable it again.
    m_feedbackBtn->setEnabled(false);
    QPointer<ZVFeedbackViewController> self(this);
    ZVAPIRequest::create(params, QStringLiteral("/api/feedback/submit"), 1)
        ->sendRequestSuccess(
            [self](const std::shared_ptr<ZVAPIResult> &result) {
                if (!self)
                    return;
                self->m_feedbackBtn->setEnabled(true);
                // A success without a result or without a message shows no tip, but the page still
                // goes back.
                const QString message = result ? result->errorMsg() : QString();
                if (!message.isEmpty())
                    TipManager::showTip(message);
                // Without a navigation stack there is nothing to pop: the form stays open with its
                // button enabled.
                if (ui::NavigationController *nav = self->navigationController())
                    nav->popViewControllerAnimated(true);
            },
            [self](const ZVError &error) {
                if (!self)
                    return;
                // The page isn't popped on a failure, so the text is still there and can be sent
                // again with one press.
                self->m_feedbackBtn->setEnabled(true);
                TipManager::showError(ZVLoginFormViewController::errorText(error));
            });
}
