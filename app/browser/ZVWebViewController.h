#pragma once

#if defined(ZORV_HAVE_WEBENGINE)

#include "app/ZVBaseViewController.h"

#include <QPointer>
#include <QString>

class ZVWebProgressView;
class ZVWebView;

// One web page of the service (or one a jump record names) inside the app: the page's own
// title, a thin orange progress bar on the navigation bar while it loads, and the page's
// "OCAlert" calls shown as alerts. Pushed onto a navigation stack, or presented in its own
// with a close button (rightBarBtnType 1).
class ZVWebViewController : public ZVBaseViewController {
    Q_OBJECT
public:
    explicit ZVWebViewController(const QString &url = QString(), QObject *parent = nullptr);
    static ZVWebViewController *initWithUrl(const QString &url) { return new ZVWebViewController(url); }

    QString url() const { return m_url; }
    void setUrl(const QString &url) { m_url = url; }
    qint64 rightBarBtnType() const { return m_rightBarBtnType; }
    void setRightBarBtnType(qint64 type) { m_rightBarBtnType = type; }

    ZVWebView *webView() const { return m_webView; }
    ZVWebProgressView *progressView() const { return m_progressView; }

    void closeClick();
    // The share sheet in portrait, without a share record or completion (no button is wired to it).
    void shareClick();

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void initUI();
    void loadWeb();
    void placeProgressView();

    QString m_url;
    qint64 m_rightBarBtnType = 0;
    QPointer<ZVWebView> m_webView;
    QPointer<ZVWebProgressView> m_progressView;
    QPointer<QWidget> m_bar; // the navigation bar the progress bar sits on
};

#endif
