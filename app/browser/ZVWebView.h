#pragma once

#if defined(ZORV_HAVE_WEBENGINE)

#include "app/browser/ZVWebProgressView.h"

#include <QPointer>
#include <QString>
#include <QUrl>
#include <QWidget>

class QWebEngineProfile;
class QWebEngineView;
class ZVWebBridge;
class ZVWebPage;
class ZVWebRequestInterceptor;

// The browser's content: a web view in the run's off-the-record profile (nothing is stored on
// disk; a logout drops the cookies), the script bridge, the header rule and the load progress.
// The screen around it places the progress bar and shows titles and alerts.
class ZVWebView : public QWidget {
    Q_OBJECT
public:
    explicit ZVWebView(QWidget *parent = nullptr);
    ~ZVWebView() override;

    // Loads the page: an empty address opens the web home page; an address that is not
    // http(s) loads nothing. Only this first request carries the identifying headers, and
    // only to the service's own hosts.
    void loadAddress(const QString &address);

    QWebEngineView *webView() const { return m_view; }
    // Not a child of this view: the screen puts it on its navigation bar.
    ZVWebProgressView *progressView() const { return m_progressView; }
    ZVWebBridge *bridge() const { return m_bridge; }
    // Room kept free at the top for a bar that overlays the view (points).
    void setTopInset(qreal top);
    // Deletes the page and its web view; the view shows nothing after. Done at the application's
    // quit for every view still alive, before the profile goes.
    void releasePage();

signals:
    // The page's own title, read once a page has loaded with a success status.
    void pageTitleReady(const QString &title);
    void alertRequested(const QString &message);
    void progressChanged(float fraction);
    // A load ended, successfully or not (a failed load shows nothing; tests wait on this).
    void loadEnded(bool ok);

protected:
    void resizeEvent(QResizeEvent *) override;

private:
    QWebEngineProfile *m_profile = nullptr; // the run's, not owned
    ZVWebRequestInterceptor *m_interceptor = nullptr;
    ZVWebPage *m_page = nullptr;
    QWebEngineView *m_view = nullptr;
    ZVWebBridge *m_bridge = nullptr;
    QPointer<ZVWebProgressView> m_progressView;
    qreal m_topInset = 0;
};

#endif
