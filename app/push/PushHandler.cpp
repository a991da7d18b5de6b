#include "app/push/PushHandler.h"

#include "app/AppDelegate.h"
#include "app/AppDelegateConfig.h"
#include "app/LaunchHandOff.h"
#include "app/LaunchOptions.h"
#include "app/TipManager.h"
#include "app/ZVTabBarController.h"
#include "app/net/ZVJSONMapper.h"
#include "app/router/ZVRouter.h"
#include "app/session/UserViewModel.h"
#include "app/settings/ZVUtil.h"
#include "app/util/AfterFirstFrame.h"
#include "app/util/ZVLogging.h"
#include "platform/foundation/DelayedCalls.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/push/DesktopNotifier.h"
#include "platform/push/PushClient.h"
#include "platform/ui/system/Application.h"
#include "platform/ui/system/Notifications.h"
#include "platform/ui/system/Window.h"

#include <QCoreApplication>
#include <QDebug>
#include <QJsonObject>
#include <QPointer>
#include <QWindow>

#include <algorithm>
#include <climits>

namespace {
const QString kLogoutAlias = QStringLiteral("#");

std::shared_ptr<ZVPushModel> pushModel(const QVariant &payload) {
    if (!payload.canConvert<QVariantMap>())
        return nullptr;
    return ZVJSONMapper::modelWithJSON<ZVPushModel>(QJsonObject::fromVariantMap(payload.toMap()));
}
} // namespace

PushHandler &PushHandler::sharedHandler() {
    static PushHandler *handler = new PushHandler(QCoreApplication::instance());
    return *handler;
}

PushHandler::PushHandler(QObject *parent) : QObject(parent) {
    installDefaultEnvironment();
}

PushHandler::~PushHandler() {
    NotificationCenter::defaultCenter().removeObserver(this);
}

void PushHandler::installDefaultEnvironment() {
    m_env.isApplicationActive = [] {
        return ui::Application::shared().applicationState() == ui::Application::State::Active;
    };
    m_env.showTip = [](const QString &text) { TipManager::showTip(text); };
    m_env.routeWithItem = [](const ZVPushModel &item) { ZVRouter::routeWithItem(item); };
    m_env.setApplicationIconBadgeNumber = [](qint64 number) {
        ui::Application::shared().setApplicationIconBadgeNumber(int(std::clamp<qint64>(number, 0, INT_MAX)));
    };
    m_env.deliverRemoteNotification = [](const QVariantMap &payload) {
        AppDelegate::instance().applicationDidReceiveRemoteNotification(payload);
    };
    m_env.deliverDeviceToken = [](const QByteArray &token) {
        AppDelegate::instance().applicationDidRegisterForRemoteNotificationsWithDeviceToken(token);
    };
    // Restoring the minimised window makes the application active again.
    m_env.activateApplication = [] {
        ui::Window *window = ui::Application::shared().delegateWindow();
        if (QWidget *screen = window ? window->window() : nullptr) {
            screen->showNormal();
            screen->raise();
            screen->activateWindow();
        }
    };
    m_env.desktopNotifier = &DesktopNotifier::shared();
}

void PushHandler::installAppServices(AppDelegate::Services &services) {
    services.registerPushService = [](const QVariantMap &launchOptions) {
        sharedHandler().registerPushService(launchOptions);
    };
    services.registerDeviceToken = [](const QByteArray &token) {
        sharedHandler().registerDeviceToken(token);
    };
    services.didReceiveRemoteNotification = [](const QVariantMap &payload) {
        sharedHandler().applicationDidReceiveRemoteNotification(payload);
    };
    services.handlePushWith = [](const QVariantMap &payload, bool isInApp) {
        sharedHandler().handlePushWith(payload, isInApp);
    };
    ZVTabBarController::setRedNotifyProvider([]() -> QObject * { return sharedHandler().redNofity(); });
}

ZVRedNotify *PushHandler::redNofity() {
    if (!m_redNofity) {
        m_redNofity = new ZVRedNotify;
        m_redNofity->setParent(this);
    }
    return m_redNofity;
}

void PushHandler::registerPushService(const QVariantMap &launchOptions) {
    PushClient &client = PushClient::shared();
    client.registerForRemoteNotificationTypes(kNotificationTypes);
    const AppDelegateConfig config = AppDelegateConfig::load();
    PushClient::Config c;
    c.appKey = config.pushAppKey;
    c.channel = config.pushChannel;
    c.production = config.pushProduction;
    c.notificationTypes = kNotificationTypes;
    client.start(c, launchOptions);
    registerNotification();
    // The counters come back before anything can change them: a payload handled between now
    // and the first activation (the one that launched the app) must not be overwritten.
    restoreRedNotify();

    QPointer<PushHandler> self(this);
    client.setDidRegisterHandler([self](const QByteArray &token) {
        if (self && self->m_env.deliverDeviceToken)
            self->m_env.deliverDeviceToken(token);
    });
    client.setRemoteNotificationHandler([self](const QVariantMap &payload) {
        if (self)
            self->receiveRemoteNotification(payload);
    });
    const quint16 port = LaunchOptions::current().servicePort(QStringLiteral("push"));
    if (port)
        connectWhenOnScreen(QUrl(QStringLiteral("ws://127.0.0.1:%1/").arg(port)));
}

void PushHandler::connectWhenOnScreen(const QUrl &url) {
    // The connection opens once the window's first frame is out.
    const ui::Window *window = ui::Application::shared().delegateWindow();
    QWidget *screen = window ? window->window() : nullptr;
    if (!screen || !screen->isVisible() || (screen->windowHandle() && screen->windowHandle()->isExposed())) {
        PushClient::shared().connectToService(url);
        return;
    }
    QPointer<PushHandler> self(this);
    afterFirstFrame(screen, [self, url] {
        if (self)
            PushClient::shared().connectToService(url);
    });
}

void PushHandler::registerDeviceToken(const QByteArray &deviceToken) {
    PushClient::shared().registerDeviceToken(deviceToken);
}

void PushHandler::receiveRemoteNotification(const QVariantMap &payload) {
    if (m_env.isApplicationActive && m_env.isApplicationActive()) {
        if (m_env.deliverRemoteNotification)
            m_env.deliverRemoteNotification(payload);
        return;
    }
    // Not in front: the notification waits on the desktop; a click opens its target, as a
    // tap in the phone's notification centre does, before the window comes back.
    const auto model = pushModel(payload);
    const QString alert = model && model->aps() ? model->aps()->alert() : QString();
    if (alert.isEmpty() || !m_env.desktopNotifier)
        return;
    QPointer<PushHandler> self(this);
    m_env.desktopNotifier->show(QCoreApplication::applicationName(), alert, [self, payload] {
        if (!self)
            return;
        if (self->m_env.deliverRemoteNotification)
            self->m_env.deliverRemoteNotification(payload);
        if (self->m_env.activateApplication)
            self->m_env.activateApplication();
    });
}

void PushHandler::applicationDidReceiveRemoteNotification(const QVariantMap &payload) {
    const bool active = m_env.isApplicationActive && m_env.isApplicationActive();
    handlePushWith(payload, active);
}

void PushHandler::handlePushWith(const QVariantMap &payload, bool isInApp) {
    const auto model = pushModel(payload);
    if (!model)
        return;
    if (isInApp) {
        const QString alert = model->aps() ? model->aps()->alert() : QString();
        if (!alert.isEmpty() && m_env.showTip)
            m_env.showTip(alert);
    } else {
        if (model->jump_type().isEmpty())
            return;
        DelayedCalls::after(this, kRouteDelay, [this, model] {
            if (m_env.routeWithItem)
                m_env.routeWithItem(*model);
        });
    }
    handleRedDot(*model);
}

void PushHandler::handleRedDot(const ZVPushModel &model) {
    const bool wasShown = isTabDotShown();
    ZVRedNotify *counters = redNofity();
    counters->setNotify_broadcast(model.notify_broadcast());
    counters->setNotify_sys(model.notify_sys());
    counters->setNotify_sysandbroadcast(model.notify_sys() + model.notify_broadcast());
    tabDotMayHaveChanged(wasShown);
}

void PushHandler::resetRedBadge(qint64 type) {
    const bool wasShown = isTabDotShown();
    ZVRedNotify *counters = redNofity();
    if (type == ZVRedBadgeTypeSystem) {
        counters->setNotify_sys(0);
        counters->setNotify_sysandbroadcast(counters->notify_broadcast());
    } else if (type == ZVRedBadgeTypeBroadcast) {
        counters->setNotify_broadcast(0);
        counters->setNotify_sysandbroadcast(counters->notify_sys());
    }
    tabDotMayHaveChanged(wasShown);
}

bool PushHandler::isTabDotShown() {
    return redNofity()->notify_sysandbroadcast() > 0;
}

void PushHandler::tabDotMayHaveChanged(bool wasShown) {
    // The dot is drawn in the shell's first frame, which the next start shows before the program
    // has loaded. The restore at launch tells nothing: it brings back what that picture was drawn
    // with.
    if (isTabDotShown() != wasShown)
        launch::launchPictureOutdated();
}

void PushHandler::registerNotification() {
    NotificationCenter &center = NotificationCenter::defaultCenter();
    center.removeObserver(this); // a second registration replaces the first
    center.addObserver(this, PushClient::kNetworkDidReceiveMessageNotification,
                       [this](const Notification &n) { didReceiveNoAPNsMessage(n); });
    center.addObserver(this, ui::kApplicationDidBecomeActiveNotification,
                       [this](const Notification &) { appBecomeActive(); });
    center.addObserver(this, ui::kApplicationWillResignActiveNotification,
                       [this](const Notification &) { appResignActive(); });
    center.addObserver(this, UserViewModel::kNotification_DidLogin,
                       [this](const Notification &n) { userDidLogin(n); });
    center.addObserver(this, UserViewModel::kNotification_DidLogout,
                       [this](const Notification &n) { userDidLogout(n); });
}

void PushHandler::setAlias(const QString &alias) {
    if (!PushClient::shared().isRegisteredForRemoteNotifications())
        return;
    PushClient::shared().setAlias(alias, [](int resCode, const QString &resAlias) {
        qCDebug(lcApp, "rescode: %d, \ntags: %s, \nalias: %s\n", resCode, "(null)", qPrintable(resAlias));
    });
}

void PushHandler::userDidLogin(const Notification &) {
    const auto record = UserViewModel::sharedInstance().curUserAll();
    setAlias(record && record->user() ? record->user()->id() : QString());
}

void PushHandler::userDidLogout(const Notification &) {
    setAlias(kLogoutAlias);
    // The counters are the user's unread news: once logged out nobody's dots show, and a restart
    // (which restores the stored copy) must not bring them back.
    const bool wasShown = isTabDotShown();
    ZVRedNotify *counters = redNofity();
    counters->setNotify_broadcast(0);
    counters->setNotify_sys(0);
    counters->setNotify_sysandbroadcast(0);
    storeRedNotify();
    tabDotMayHaveChanged(wasShown);
}

void PushHandler::didReceiveNoAPNsMessage(const Notification &n) {
    if (const auto model = pushModel(n.userInfo.value(QStringLiteral("extras"))))
        handleRedDot(*model);
}

void PushHandler::restoreRedNotify() {
    m_restored = true;
    const QByteArray stored = ZVUtil::prefForKey(kRedNotifyPreferenceKey).toByteArray();
    const auto archived = ZVJSONMapper::unarchive<ZVRedNotify>(stored);
    ZVRedNotify *counters = redNofity();
    counters->setNotify_broadcast(archived ? archived->notify_broadcast() : 0);
    counters->setNotify_sys(archived ? archived->notify_sys() : 0);
    counters->setNotify_sysandbroadcast(archived ? archived->notify_sysandbroadcast() : 0);
}

void PushHandler::appBecomeActive() {
    // Restored once only: later activations keep the live counters, which are never older
    // than the stored copy (only they write it).
    if (!m_restored)
        restoreRedNotify();
}

void PushHandler::storeRedNotify() {
    ZVUtil::setPref(ZVJSONMapper::archive(*redNofity()), kRedNotifyPreferenceKey);
}

void PushHandler::appResignActive() {
    appResignActiveAndClearRedDot();
}

void PushHandler::appResignActiveAndClearRedDot() {
    ZVRedNotify *counters = redNofity();
    const qint64 sum = counters->notify_sysandbroadcast();
    storeRedNotify();
    PushClient::shared().setBadge(sum);
    if (m_env.setApplicationIconBadgeNumber)
        m_env.setApplicationIconBadgeNumber(sum);
}
