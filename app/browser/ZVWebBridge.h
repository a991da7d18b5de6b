#pragma once

#if defined(ZORV_HAVE_WEBENGINE)

#include <QObject>
#include <QString>

class QWebEnginePage;
class QWebChannel;

// What web pages may call in the app: one function, "OCAlert(message)", and nothing else,
// so no other method of the app is reachable from a page.
class ZVWebBridge : public QObject {
    Q_OBJECT
public:
    // The alert's texts.
    static inline const QString kAlertTitle = QStringLiteral("Alert From JS");
    static inline const QString kAlertButton = QStringLiteral("ok");

    explicit ZVWebBridge(QObject *parent = nullptr) : QObject(parent) {}

    // Returns at once; the alert is asked for on a later turn of the main loop.
    Q_INVOKABLE void OCAlert(const QString &message);

    // Installs the bridge on a page: the channel, and a script made at every document's
    // creation that defines window.OCAlert before the page's own scripts run.
    void installOn(QWebEnginePage *page);

signals:
    void alertRequested(const QString &message);

private:
    QWebChannel *m_channel = nullptr;
};

#endif
