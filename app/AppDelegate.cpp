#include "app/AppDelegate.h"

#include "app/LaunchOptions.h"

#include "app/TipManager.h"
#include "app/ZVTabBarController.h"
#include "app/ZVTracker.h"
#include "app/net/ZVErrorHandler.h"
#include "app/push/PushHandler.h"
#include "app/router/ZVRouter.h"
#include "app/router/ZVShellRouter.h"
#include "app/session/UserViewModel.h"
#include "app/util/ZVLogging.h"
#include "app/version/VersionChecker.h"
#include "interaction/gift/ZVGiftRoomHooks.h"
#include "interaction/keyboard/LandscapePlayerChatBar.h"
#include "platform/crash/CrashReporter.h"
#include "platform/foundation/DelayedCalls.h"
#include "platform/foundation/FileUtil.h"
#include "platform/im/RCIMClient.h"
#include "platform/push/PushClient.h"
#include "platform/share/ShareService.h"
#include "platform/share/SocialStandIn.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/system/Application.h"
#include "platform/ui/system/Window.h"
#include "room/ZVLivingRoomViewController.h"
#include "room/im/GlobalRongManager.h"
#include "usercentre/RechargeTransactionObserver.h"
#include "usercentre/WeiXinCtr.h"
#include "usercentre/ZVAnchorViewController.h"
#include "usercentre/ZVUserCentrePlayerHooks.h"

#include <QDebug>
#include <QNetworkDiskCache>
#include <QStandardPaths>
#include <QThreadPool>
#include <QUrl>

AppDelegate &AppDelegate::instance() {
    static AppDelegate *delegate = new AppDelegate; // lives as long as the process
    return *delegate;
}

AppDelegate::AppDelegate() {
    installDefaultServices();
}

void AppDelegate::installDefaultServices() {
    // Made now, the current-user service gives the API client the login's credentials from the
    // first request on (the version check's among them).
    UserViewModel::sharedInstance();
    // The error reaction's partners, which sit above it.
    ZVErrorHandler::setShowErrorHook([](const QString &description) { TipManager::showError(description); });
    ZVErrorHandler::setLogoutHook([] { UserViewModel::sharedInstance().logout(); });
    ZVErrorHandler::setCheckVersionHook([] { VersionChecker::sharedInstance().checkVersion(); });
    // A login names the chat client's current user, so room lines carry the right nick name.
    UserViewModel::setRongCloudUserHook([](const std::shared_ptr<UserItem> &user) {
        if (user)
            GlobalRongManager::manager().setRongCloudUser(*user);
    });

    m_services.checkVersion = [] { VersionChecker::sharedInstance().checkVersion(); };
    m_services.isLogin = [] { return UserViewModel::sharedInstance().isLogin(); };
    m_services.getCurUserInfo = [] { UserViewModel::sharedInstance().getCurUserInfo(); };
    m_services.routeWithItem = [](const ZVJumpItem &item) { ZVRouter::routeWithItem(item); };
    m_services.registerPushService = [this](const QVariantMap &launchOptions) {
        PushClient::Config c;
        c.appKey = m_config.pushAppKey;
        c.channel = m_config.pushChannel;
        c.production = m_config.pushProduction;
        PushClient::shared().start(c, launchOptions);
    };
    m_services.registerDeviceToken = [](const QByteArray &token) {
        PushClient::shared().registerDeviceToken(token);
    };
    PushHandler::installAppServices(m_services);
}

bool AppDelegate::applicationDidFinishLaunchingWithOptions(const QVariantMap &launchOptions) {
    if (m_launched)
        return true;
    m_launched = true;
    configureUrlCache();
    registerService();
    initMainUI();
    checkVersion();
    getCurUserInfo();
    RechargeTransactionObserver::start(); // purchases an earlier run left unchecked are checked now
    // A live room's banner opens the anchor page on the selected tab's stack.
    ZVAnchorViewController::installRoomHooks([this]() -> ui::NavigationController * {
        ZVTabBarController *tabs = appRootViewController();
        return tabs ? qobject_cast<ui::NavigationController *>(tabs->selectedViewController()) : nullptr;
    });
    if (m_services.registerPushService)
        m_services.registerPushService(launchOptions);
    const QVariant payload = launchOptions.value(kLaunchOptionsRemoteNotificationKey);
    if (payload.canConvert<QVariantMap>() && m_services.handlePushWith)
        m_services.handlePushWith(payload.toMap(), false);
    CrashReporter::start();
    ui::Application::shared().setApplicationIconBadgeNumber(0);
    return true;
}

void AppDelegate::configureUrlCache() {
    // Qt's URL cache is the disk layer only; the memory capacity is the phone's figure.
    auto *cache = new QNetworkDiskCache(this);
    const QString folder =
        QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/URLCache");
    // The owner's alone, as the program's other caches. The folder is closed before Qt makes its
    // layout inside it; Qt makes those folders open to others, and an earlier build may have left
    // files open too: they are closed on a worker thread.
    FileUtil::ensurePrivateDir(folder);
    cache->setCacheDirectory(folder);
    QThreadPool::globalInstance()->start([folder] { FileUtil::makeTreeOwnerOnly(folder); });
    cache->setMaximumCacheSize(kUrlCacheDiskCapacity);
    delete m_urlCache;
    m_urlCache = cache;
}

void AppDelegate::registerService() {
    QString error;
    m_config = AppDelegateConfig::load(AppDelegateConfig::defaultPath(), &error);
    if (!error.isEmpty())
        qCWarning(lcApp, "%s", qPrintable(error));
    ZVTracker::setupConfig(m_config);
    ShareService &share = ShareService::shared();
    share.setAppKey(m_config.shareAppKey);
    share.setPlatform(ShareService::Platform::WeChat,
                      {m_config.wechat.appId, m_config.wechat.secret, m_config.wechat.redirectUrl});
    share.setPlatform(ShareService::Platform::Weibo,
                      {m_config.weibo.appId, m_config.weibo.secret, m_config.weibo.redirectUrl});
    share.setPlatform(ShareService::Platform::QQ,
                      {m_config.qq.appId, m_config.qq.secret, m_config.qq.redirectUrl});
    // The stand-in service plays WeChat, QQ and Weibo when it names itself "social".
    if (const quint16 port = LaunchOptions::current().servicePort(QStringLiteral("social")))
        share.setSocialBackend(
            std::make_shared<SocialStandIn>(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port))));
    WeiXinCtr::instance().registerApp();
    // It connects only later, when a room is entered.
    RCIMClient::sharedRCIMClient().initWithAppKey(m_config.imAppKey);
}

void AppDelegate::initMainUI() {
    // The phone's screen with the tab bar shell as its root.
    auto *window = new ui::Window;
    window->setBackgroundColor(Qt::white);
    ui::Application::shared().setDelegateWindow(window);
    auto *root = new ZVTabBarController(window);
    window->setRootViewController(root);
    window->makeKeyAndVisible();
    m_window = window;
    m_appRootViewController = root;
    ZVShellRouter::install().setLiveRoomPresenter(&ZVLivingRoomViewController::presentRoom);
    installGiftRoomHooks();
    installPlayerHooks();
}

void AppDelegate::installPlayerHooks() {
    installGiftPlayerHooks();
    installUserCentrePlayerHooks();
    LandscapePlayerChatBar::installPlayerHooks();
    ZVLivingRoomViewController::installPlayerHooks();
}

void AppDelegate::checkVersion() {
    DelayedCalls::after(
        this, kCheckVersionDelay,
        [this] {
            if (m_services.checkVersion)
                m_services.checkVersion();
        },
        QStringLiteral("checkVersion"));
}

void AppDelegate::getCurUserInfo() {
    if (!m_services.isLogin || !m_services.isLogin())
        return;
    DelayedCalls::after(
        this, kUserRefreshDelay,
        [this] {
            if (m_services.getCurUserInfo)
                m_services.getCurUserInfo();
        },
        QStringLiteral("getCurUserInfo"));
}

void AppDelegate::applicationDidRegisterForRemoteNotificationsWithDeviceToken(const QByteArray &deviceToken) {
    if (m_services.registerDeviceToken)
        m_services.registerDeviceToken(deviceToken);
}

void AppDelegate::applicationDidReceiveRemoteNotification(const QVariantMap &payload) {
    if (m_services.didReceiveRemoteNotification)
        m_services.didReceiveRemoteNotification(payload);
}

void AppDelegate::applicationDidFailToRegisterForRemoteNotificationsWithError(const QString &error) {
    qCDebug(lcApp, "did Fail To Register For Remote Notifications With Error: %s", qPrintable(error));
}

bool AppDelegate::applicationOpenURL(const QString &address) {
    const bool handled = ShareService::shared().handleOpenURL(QUrl(address));
    handleOpenURL(address);
    return handled;
}

std::optional<ZVJumpItem> AppDelegate::jumpItemFromLaunchAddress(const QString &address) {
    // Compared as written: the scheme must be exactly "vantoktv".
    const qsizetype colon = address.indexOf(QLatin1Char(':'));
    if (colon <= 0 || address.left(colon) != kLaunchAddressScheme)
        return std::nullopt;
    // The query text as it came, percent escapes and all.
    QString query;
    const qsizetype mark = address.indexOf(QLatin1Char('?'), colon);
    if (mark >= 0) {
        const qsizetype hash = address.indexOf(QLatin1Char('#'), mark);
        query = address.mid(mark + 1, hash < 0 ? -1 : hash - mark - 1);
    }
    ZVJumpItem item;
    for (const QString &piece : query.split(QLatin1Char('&'))) {
        const QStringList fields = piece.split(QLatin1Char('='));
        if (fields.size() < 2)
            continue;
        // Anything after a second "=" is dropped: url=a=b gives a.
        item.setValueForKey(fields.at(0), fields.at(1).isNull() ? QStringLiteral("") : fields.at(1));
    }
    return item;
}

void AppDelegate::handleOpenURL(const QString &address) {
    const std::optional<ZVJumpItem> item = jumpItemFromLaunchAddress(address);
    if (!item)
        return;
    DelayedCalls::after(this, kLaunchAddressDelay, [this, item = *item] {
        if (m_services.routeWithItem)
            m_services.routeWithItem(item);
    });
}

void AppDelegate::applicationDidReceiveMemoryWarning() {
    for (const auto *clear : {&m_services.clearUrlCacheMemory, &m_services.clearImageMemoryCache,
                              &m_services.clearResponseCacheMemory})
        if (*clear)
            (*clear)();
}
