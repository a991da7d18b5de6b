/*
 * Hosts a ZVWebView as a screen and lends its progress bar to the navigation bar while the screen
 * is showing. Loading the view builds the web view, then viewDidLoad connects its signals before
 * it starts the page, so no title or alert is missed. Each appearance attaches the progress bar
 * and each disappearance takes it back, because the navigation bar belongs to the whole stack.
 */
#include "app/browser/ZVWebViewController.h"

#if defined(ZORV_HAVE_WEBENGINE)

#include "app/browser/ZVWebBridge.h"
#include "app/browser/ZVWebProgressView.h"
#include "app/browser/ZVWebView.h"
#include "platform/ui/controllers/AlertView.h"
#include "platform/ui/controllers/NavigationBar.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/views/Images.h"
#include "usercentre/ZVSocalView.h"

#include <QEvent>

ZVWebViewController::ZVWebViewController(const QString &url, QObject *parent)
    : ZVBaseViewController(parent), m_url(url) {}

void ZVWebViewController::loadView() {
    m_webView = new ZVWebView;
    m_webView->setTopInset(64); // the page starts below the navigation bar
    setView(m_webView);
}

void ZVWebViewController::viewDidLoad() {
    ZVBaseViewController::viewDidLoad();
    initUI();
    loadWeb();
}

void ZVWebViewController::initUI() {
    // Read once, as the view loads: a type set after that adds no button.
    if (m_rightBarBtnType == 1) {
        // The button item holds this closure and may outlive the controller, so it checks a
        // guarded pointer instead of capturing this.
        QPointer<ZVWebViewController> self(this);
        navigationItem()->setRightBarButtonItem(
            std::make_shared<ui::BarButtonItem>(ui::imageNamed(QStringLiteral("Title_close")), [self] {
                if (self)
                    self->closeClick();
            }));
    }
    m_progressView = m_webView->progressView();
    connect(m_webView, &ZVWebView::pageTitleReady, this, [this](const QString &title) { setTitle(title); });
    connect(m_webView, &ZVWebView::alertRequested, this, [](const QString &message) {
        // No delegate: dismissing it changes nothing.
        auto *alert = new ui::AlertView(ZVWebBridge::kAlertTitle, message, ZVWebBridge::kAlertButton);
        alert->show();
    });
}

void ZVWebViewController::loadWeb() {
    m_webView->loadAddress(m_url);
}

void ZVWebViewController::viewWillAppear(bool animated) {
    ZVBaseViewController::viewWillAppear(animated);
    ui::NavigationController *nav = navigationController();
    // Without a navigation controller the progress bar stays parentless and hidden, while the page
    // itself still loads.
    if (!nav || !m_progressView)
        return;
    m_bar = nav->navigationBar();
    m_progressView->setParent(m_bar);
    m_bar->installEventFilter(this);
    placeProgressView();
    // Changing a widget's parent hides it, so it has to be shown again; raising it keeps it above
    // the bar's other children.
    m_progressView->show();
    m_progressView->raise();
}

void ZVWebViewController::viewWillDisappear(bool animated) {
    ZVBaseViewController::viewWillDisappear(animated);
    if (m_bar)
        m_bar->removeEventFilter(this);
    m_bar = nullptr;
    if (m_progressView) {
        m_progressView->hide();
        // Without a parent it can't be deleted along with the navigation bar. ZVWebView's
        // destructor deletes it, wherever it sits at that time.
        m_progressView->setParent(nullptr);
    }
}

// Along the bar's bottom edge, following its width (flexible width and top margin).
void ZVWebViewController::placeProgressView() {
    if (m_bar && m_progressView)
        m_progressView->setGeometry(0, m_bar->height() - ZVWebProgressView::kHeight, m_bar->width(),
                                    ZVWebProgressView::kHeight);
}

bool ZVWebViewController::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_bar && event->type() == QEvent::Resize)
        placeProgressView();
    // The resize is only observed here, and the base class decides the result, so the bar still
    // lays itself out.
    return ZVBaseViewController::eventFilter(watched, event);
}

void ZVWebViewController::closeClick() {
    dismissViewControllerAnimated(true);
}

void ZVWebViewController::shareClick() {
    ZVSocalView::manager().showPortraitWithModel(nullptr, {});
}

#endif
