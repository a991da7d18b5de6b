#include "app/version/VersionChecker.h"

#include "app/net/ZVHTTPAPIManager.h"
#include "app/net/ZVJSONMapper.h"
#include "app/router/ZVWebAddress.h"
#include "app/util/ZVLogging.h"
#include "app/version/ZVAlertViewController.h"
#include "platform/ui/system/Application.h"
#include "platform/ui/system/Window.h"
#include "platform/ui/views/Button.h"

#include <QDesktopServices>

VersionChecker &VersionChecker::sharedInstance() {
    static VersionChecker *checker = new VersionChecker;
    return *checker;
}

VersionChecker::VersionChecker() : m_opener([](const QUrl &url) { return QDesktopServices::openUrl(url); }) {
    setAlertPresenter({});
}

void VersionChecker::setAlertPresenter(Presenter presenter) {
    if (!presenter)
        presenter = [this](const std::shared_ptr<VersionCheckResultItem> &result) {
            return showAlert(result);
        };
    m_presenter = std::move(presenter);
}

QObject *VersionChecker::showAlert(const std::shared_ptr<VersionCheckResultItem> &result) {
    ui::Window *window = ui::Application::shared().delegateWindow();
    ui::ViewController *root = window ? window->rootViewController() : nullptr;
    if (!root)
        return nullptr;
    ZVAlertViewController *alert =
        ZVAlertViewController::alertControllerWithTitle(result->message(), result->desc());
    if (result->unsupported())
        alert->closeBtn()->hide(); // the only way out is the upgrade
    // The sure button dismisses the alert itself; this opens the download page besides.
    connect(alert->sureBtn(), &ui::Button::touchUpInside, this, [this, result] { updateClick(*result); });
    alert->showOnViewController(root);
    return alert;
}

void VersionChecker::checkVersion() {
    if (m_checking)
        return;
    m_checking = true;
    QPointer<VersionChecker> self(this);
    ZVHTTPAPIManager::manager().sendRequestWithPath(
        QStringLiteral("/system/check/upgrade"), ZVRequestMethodPOST, {},
        [self](const std::shared_ptr<ZVAPIResult> &result) {
            if (!self)
                return;
            self->m_checking = false;
            const QJsonValue data = result->dictionary().value(QStringLiteral("data"));
            if (auto item = ZVJSONMapper::modelWithJSON<VersionCheckResultItem>(data))
                self->handleResult(item);
        },
        [self](const ZVError &) {
            // The error reaction has already run (and, for 179990, found this check on its way).
            if (self)
                self->m_checking = false;
        });
}

void VersionChecker::handleResult(const std::shared_ptr<VersionCheckResultItem> &result) {
    if (!result->need_upgrade())
        return;
    // One alert at a time: a second answer while one is up changes nothing.
    if (m_alert || !m_presenter)
        return;
    m_alert = m_presenter(result);
}

void VersionChecker::updateClick(const VersionCheckResultItem &result) {
    // The address comes from the server; the desktop would hand any other scheme to
    // whatever program claims it.
    if (!ZVWebAddress::isWebAddress(result.download())) {
        qCDebug(lcApp, "version check: the download address is not an http or https page; not opened");
        return;
    }
    if (m_opener)
        m_opener(QUrl(result.download()));
}
