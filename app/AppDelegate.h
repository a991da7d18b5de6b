#pragma once

#include "app/AppDelegateConfig.h"
#include "app/ZVTabBarController.h"
#include "app/router/ZVJumpItem.h"
#include "platform/ui/system/Window.h"

#include <QByteArray>
#include <QNetworkDiskCache>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

// The application delegate: starts the outside services, builds the window with the tab bar
// shell, schedules the two delayed start-up calls, hands push notifications on, turns
// "vantoktv" launch addresses into jump records for the router, and empties caches on a
// memory warning. Everything it starts lives until the process ends.
class AppDelegate : public QObject {
public:
    // Launch-option key of the remote notification that launched the app.
    static inline const QString kLaunchOptionsRemoteNotificationKey =
        QStringLiteral("UIApplicationLaunchOptionsRemoteNotificationKey");
    static inline const QString kLaunchAddressScheme = QStringLiteral("vantoktv");
    static constexpr double kCheckVersionDelay = 0.8;
    static constexpr double kUserRefreshDelay = 1.5;
    static constexpr double kLaunchAddressDelay = 0.4;
    static constexpr qint64 kUrlCacheMemoryCapacity = 4 * 1024 * 1024;
    static constexpr qint64 kUrlCacheDiskCapacity = 80 * 1024 * 1024;

    static AppDelegate &instance();
    AppDelegate(); // the program uses instance(); tests make their own

    // The launch sequence; runs once and answers true. Launch addresses given on the command
    // line are handled as if opened from outside.
    bool applicationDidFinishLaunchingWithOptions(const QVariantMap &launchOptions = {});
    void applicationDidRegisterForRemoteNotificationsWithDeviceToken(const QByteArray &deviceToken);
    void applicationDidReceiveRemoteNotification(const QVariantMap &payload);
    void applicationDidFailToRegisterForRemoteNotificationsWithError(const QString &error);
    // Offers the address to the share service first, then parses it as a launch address
    // whatever the share service said; answers what the share service answered.
    bool applicationOpenURL(const QString &address);
    void handleOpenURL(const QString &address);
    void applicationDidReceiveMemoryWarning();
    void applicationWillResignActive() {}
    void applicationDidEnterBackground() {}
    void applicationWillEnterForeground() {}
    void applicationDidBecomeActive() {}
    void applicationWillTerminate() {}

    // The jump record a launch address carries; nothing for another scheme.
    static std::optional<ZVJumpItem> jumpItemFromLaunchAddress(const QString &address);
    // What the player opens above it (gift panels, share sheet, login panel, its chat bar) and
    // how it moves the room: each side's hooks, installed before the first room.
    static void installPlayerHooks();

    const AppDelegateConfig &config() const { return m_config; }
    ui::Window *window() const { return m_window; }
    // The tab bar shell at the window's root; other screens present on it.
    ZVTabBarController *appRootViewController() const { return m_appRootViewController; }
    // The shared URL cache for the web and image clients (made by the launch).
    QNetworkDiskCache *urlCache() const { return m_urlCache; }
    bool hasLaunched() const { return m_launched; }

    // Where the launch sequence's outside calls go, so the parts that answer them can be
    // installed by their own modules (and watched by tests).
    struct Services {
        std::function<void()> checkVersion;
        std::function<bool()> isLogin;
        std::function<void()> getCurUserInfo;
        std::function<void(const QVariantMap &launchOptions)> registerPushService;
        std::function<void(const QVariantMap &payload, bool isInApp)> handlePushWith;
        std::function<void(const QByteArray &deviceToken)> registerDeviceToken;
        std::function<void(const QVariantMap &payload)> didReceiveRemoteNotification;
        std::function<void(const ZVJumpItem &item)> routeWithItem;
        // The memory warning empties these memory layers, in this order; disk layers stay.
        // (The URL cache here is Qt's disk cache alone: it has no memory layer to empty.)
        std::function<void()> clearUrlCacheMemory;
        std::function<void()> clearImageMemoryCache;    // the image loader's
        std::function<void()> clearResponseCacheMemory; // the API response cache's
    };
    Services &services() { return m_services; }

private:
    void installDefaultServices();
    void configureUrlCache();
    void registerService();
    void initMainUI();
    void checkVersion();
    void getCurUserInfo();

    AppDelegateConfig m_config;
    QPointer<ui::Window> m_window;
    QPointer<ZVTabBarController> m_appRootViewController;
    QPointer<QNetworkDiskCache> m_urlCache;
    Services m_services;
    bool m_launched = false;
};
