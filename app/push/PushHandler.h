#pragma once

#include "app/AppDelegate.h"
#include "app/push/ZVPushModel.h"
#include "app/push/ZVRedNotify.h"

#include <QByteArray>
#include <QObject>
#include <QVariantMap>

#include <functional>

class DesktopNotifier;
class QUrl;
struct Notification;

// The red-dot kinds that resetRedBadge clears.
enum ZVRedBadgeType : qint64 {
    ZVRedBadgeTypeBroadcast = 1,
    ZVRedBadgeTypeSystem = 2,
};

// The bridge between the push client and the app: registration at launch, the device token,
// the alias of the logged-in user, payloads turned into a tip (app in front) or a jump (opened
// from outside), and the red-dot counters that badge views bind to. While the window is
// minimised, a remote notification shows on the desktop and a click on it opens its target.
class PushHandler : public QObject {
    Q_OBJECT
public:
    static inline const QString kRedNotifyPreferenceKey = QStringLiteral("kRedNotify_SysAndBroadcast");
    static constexpr double kRouteDelay = 0.5;
    static constexpr int kNotificationTypes = 7; // badge, sound and alert

    // What the handler drives outside itself; the defaults are the app's own parts, tests
    // replace them.
    struct Environment {
        std::function<bool()> isApplicationActive;
        std::function<void(const QString &text)> showTip;
        std::function<void(const ZVPushModel &item)> routeWithItem;
        std::function<void(qint64 number)> setApplicationIconBadgeNumber;
        // The system's hand-over of a remote notification to the application delegate.
        std::function<void(const QVariantMap &payload)> deliverRemoteNotification;
        std::function<void(const QByteArray &token)> deliverDeviceToken;
        // Brings the minimised window back (after a click on a desktop notification).
        std::function<void()> activateApplication;
        DesktopNotifier *desktopNotifier = nullptr;
    };

    static PushHandler &sharedHandler();
    // Makes the application delegate hand launch registration, tokens and payloads to the
    // shared handler, and gives the tab bar its counters.
    static void installAppServices(AppDelegate::Services &services);
    explicit PushHandler(QObject *parent = nullptr); // the program uses sharedHandler()
    ~PushHandler() override;

    Environment &environment() { return m_env; }

    void registerPushService(const QVariantMap &launchOptions);
    void registerDeviceToken(const QByteArray &deviceToken);
    void applicationDidReceiveRemoteNotification(const QVariantMap &payload);
    void handlePushWith(const QVariantMap &payload, bool isInApp);
    void handleRedDot(const ZVPushModel &model);
    void resetRedBadge(qint64 type);
    ZVRedNotify *redNofity();

    void registerNotification();
    void userDidLogin(const Notification &n);
    void userDidLogout(const Notification &n);
    void didReceiveNoAPNsMessage(const Notification &n);
    void appBecomeActive();
    void appResignActive();
    void appResignActiveAndClearRedDot();

private:
    void installDefaultEnvironment();
    void restoreRedNotify();
    void storeRedNotify();
    // Whether the tab bar's red dot (over "我的") shows.
    bool isTabDotShown();
    // After the counters changed: tells the launch picture when the dot no longer shows as it did
    // (`wasShown`).
    void tabDotMayHaveChanged(bool wasShown);
    // Opens the push service's connection, after the window's first frame while the launch draws it.
    void connectWhenOnScreen(const QUrl &url);
    // A remote notification that reached the push client.
    void receiveRemoteNotification(const QVariantMap &payload);
    void setAlias(const QString &alias);

    Environment m_env;
    ZVRedNotify *m_redNofity = nullptr;
    bool m_restored = false;
};
