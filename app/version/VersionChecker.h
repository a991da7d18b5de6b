#pragma once

#include "app/version/VersionCheckResultItem.h"

#include <QObject>
#include <QPointer>
#include <QUrl>

#include <functional>
#include <memory>

// Asks the server whether this build must or should be upgraded and, when so, shows the
// alert with the server's message and a button that opens the download page. Runs after
// launch and whenever a reply carries 179990.
class VersionChecker : public QObject {
public:
    static VersionChecker &sharedInstance();

    // One check. While one is on its way another is not started: a 179990 answer to the
    // check itself (or a burst of them from other calls) gives one check, not a loop.
    void checkVersion();
    bool isChecking() const { return m_checking; }

    // Opens the download address of a result: http and https only, through the desktop.
    void updateClick(const VersionCheckResultItem &result);

    // Where the alert goes and how addresses leave the app; tests replace them.
    using Presenter = std::function<QObject *(const std::shared_ptr<VersionCheckResultItem> &result)>;
    // An empty presenter puts the alert back.
    void setAlertPresenter(Presenter presenter);
    void setUrlOpener(std::function<bool(const QUrl &)> opener) { m_opener = std::move(opener); }
    // The alert on screen now, if any.
    QObject *currentAlert() const { return m_alert; }

private:
    VersionChecker();
    void handleResult(const std::shared_ptr<VersionCheckResultItem> &result);
    QObject *showAlert(const std::shared_ptr<VersionCheckResultItem> &result);

    bool m_checking = false;
    QPointer<QObject> m_alert;
    Presenter m_presenter;
    std::function<bool(const QUrl &)> m_opener;
};
