// The launch screen: the shell's picture kept from the last start, shown before the program loads,
// and closed by the shell once its own first frame is out.
#include "AppSvcTestSupport.h"

#include "app/AppDelegate.h"
#include "app/LaunchHandOff.h"
#include "app/LaunchOptions.h"
#include "app/LaunchScreen.h"
#include "app/ZVTabBarController.h"
#include "app/net/ZVJSONMapper.h"
#include "app/push/PushHandler.h"
#include "app/push/ZVPushModel.h"
#include "app/push/ZVRedNotify.h"
#include "app/settings/ZVUtil.h"
#include "platform/crash/CrashReporter.h"
#include "platform/foundation/ManualClock.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/TabBar.h"
#include "platform/ui/system/StatusBar.h"
#include "platform/ui/views/Button.h"
#include "sandbox/SandboxRequestLog.h"
#include "tests/ui/Finger.h"
#include "usercentre/ProfileHeadView.h"
#include "usercentre/ZVProfileViewController.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QPointer>
#include <QProcess>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QThreadPool>

#include <cstring>
#include <functional>
#include <sys/stat.h>

using namespace appsvctest;

namespace {

// A picture of 15 x 10 points at pixel ratio 2.
constexpr QSize kPoints(15, 10);

QImage testPicture(QSize pixels = {30, 20}, qreal ratio = 2) {
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter(&image).fillRect(5, 5, 10, 8, QColor(246, 146, 0));
    image.setDevicePixelRatio(ratio);
    return image;
}

QByteArray contents(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void overwrite(const QString &path, const QByteArray &data) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(data);
}

QImage readBack(const QString &path, quint64 build, QSize points = kPoints) {
    QByteArray storage;
    return launch::readSnapshot(path, build, points, &storage).copy();
}

mode_t modeOf(const QString &path) {
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode : 0;
}

} // namespace

TEST(LaunchScreen, APictureComesBackOnlyWholeOfTheSizeAskedForAndForTheBuildThatKeptIt) {
    QTemporaryDir dir;
    const QString path = dir.filePath("cache/launch-screen");
    constexpr quint64 kBuild = 0x1234;
    ASSERT_TRUE(launch::writeSnapshot(path, kBuild, testPicture()));
    const QImage back = readBack(path, kBuild);
    ASSERT_FALSE(back.isNull());
    EXPECT_EQ(back.size(), QSize(30, 20));
    EXPECT_EQ(back.devicePixelRatio(), 2);
    EXPECT_EQ(back, testPicture().convertToFormat(QImage::Format_RGB32));
    // The client's cache is its owner's alone.
    EXPECT_EQ(modeOf(path) & 07777, 0600u);
    EXPECT_EQ(modeOf(dir.filePath("cache")) & 07777, 0700u);

    const QByteArray good = contents(path);
    constexpr int kHeader = 40, kWidthAt = 24, kRatioAt = 16;
    QByteArray flipped = good; // one pixel's byte changed under a valid header
    flipped[kHeader + 100] = char(flipped[kHeader + 100] ^ 0x01);
    QByteArray noise = good;
    for (int i = kHeader; i < noise.size(); ++i)
        noise[i] = char(i * 37);
    QByteArray huge = good;
    const qint32 side = 1 << 30;
    std::memcpy(huge.data() + kWidthAt, &side, sizeof side);
    std::memcpy(huge.data() + kWidthAt + 4, &side, sizeof side);
    QByteArray steep = good;
    const double ratio = 100;
    std::memcpy(steep.data() + kRatioAt, &ratio, sizeof ratio);
    const auto fileOf = [&](QSize pixels, qreal ratio) {
        QTemporaryDir other;
        const QString at = other.filePath("launch-screen");
        EXPECT_TRUE(launch::writeSnapshot(at, kBuild, testPicture(pixels, ratio)));
        return contents(at);
    };
    const struct {
        const char *what;
        QByteArray file;
        quint64 build;
        QSize points;
    } refused[] = {
        {"another build's", good, kBuild + 1, kPoints},
        {"no build", good, 0, kPoints},
        {"for a screen of another size", good, kBuild, QSize(16, 10)},
        {"a pixel wider than the screen asks for", fileOf({31, 20}, 2), kBuild, kPoints},
        {"drawn at ratio 2, said to be at 1", fileOf({30, 20}, 1), kBuild, kPoints},
        {"of another ratio's size", fileOf({45, 30}, 2), kBuild, kPoints},
        {"sides past any screen", huge, kBuild, kPoints},
        {"a ratio past any screen", steep, kBuild, kPoints},
        {"one pixel changed", flipped, kBuild, kPoints},
        {"other pixels under its header", noise, kBuild, kPoints},
        {"cut short", good.left(good.size() - 1), kBuild, kPoints},
        {"with more after it", good + "x", kBuild, kPoints},
        {"a header only", good.left(kHeader), kBuild, kPoints},
        {"not a picture", QByteArray("ZVLNCH02"), kBuild, kPoints},
        {"another kind of file", QByteArray(good.size(), 'z'), kBuild, kPoints},
    };
    for (const auto &c : refused) {
        overwrite(path, c.file);
        EXPECT_TRUE(readBack(path, c.build, c.points).isNull()) << c.what;
        // The next picture replaces it.
        ASSERT_TRUE(launch::writeSnapshot(path, kBuild, testPicture())) << c.what;
        EXPECT_FALSE(readBack(path, kBuild).isNull()) << c.what;
    }
    EXPECT_TRUE(readBack(dir.filePath("missing"), kBuild).isNull());
    // A ratio no screen is expected to have is not kept at all.
    EXPECT_FALSE(launch::writeSnapshot(path, kBuild, testPicture({150, 100}, 10)));
}

// Whatever stands at the picture's path is read only if it is a plain file, and replaced by the next
// picture without being written through.
TEST(LaunchScreen, WhatStandsAtThePathIsPassedOverAndReplacedNeverWrittenThrough) {
    constexpr quint64 kBuild = 7;
    const struct {
        const char *what;
        std::function<void(const QString &path, const QString &elsewhere)> make;
    } entries[] = {
        {"a link to a file of the user's",
         [](const QString &path, const QString &elsewhere) {
             overwrite(elsewhere, "the user's own");
             QFile::setPermissions(elsewhere, QFile::ReadOwner | QFile::WriteOwner);
             ASSERT_TRUE(QFile::link(elsewhere, path));
         }},
        {"a link to a good picture",
         [](const QString &path, const QString &elsewhere) {
             ASSERT_TRUE(launch::writeSnapshot(elsewhere, kBuild, testPicture()));
             ASSERT_TRUE(QFile::link(elsewhere, path));
         }},
        {"a dangling link",
         [](const QString &path, const QString &elsewhere) { ASSERT_TRUE(QFile::link(elsewhere, path)); }},
        {"a named pipe",
         [](const QString &path, const QString &) {
             ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
         }},
        {"a folder with a file in it",
         [](const QString &path, const QString &) {
             ASSERT_TRUE(QDir().mkpath(path + "/inside"));
             overwrite(path + "/inside/file", "x");
         }},
    };
    for (const auto &c : entries) {
        QTemporaryDir dir;
        const QString path = dir.filePath("launch-screen");
        const QString elsewhere = dir.filePath("elsewhere");
        c.make(path, elsewhere);
        const QByteArray before = contents(elsewhere);
        const mode_t beforeMode = modeOf(elsewhere);
        // Refused at once (a pipe is not opened: that would wait for a writer for good).
        EXPECT_TRUE(readBack(path, kBuild).isNull()) << c.what;
        ASSERT_TRUE(launch::writeSnapshot(path, kBuild, testPicture())) << c.what;
        EXPECT_TRUE(S_ISREG(modeOf(path))) << c.what;
        EXPECT_EQ(modeOf(path) & 07777, 0600u) << c.what;
        EXPECT_FALSE(readBack(path, kBuild).isNull()) << c.what;
        // What a link pointed to is as it was (a dangling one's target is still not there).
        EXPECT_EQ(contents(elsewhere), before) << c.what;
        EXPECT_EQ(modeOf(elsewhere), beforeMode) << c.what;
        EXPECT_EQ(
            QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System),
            QFileInfo::exists(elsewhere) ? QStringList({"elsewhere", "launch-screen"})
                                         : QStringList({"launch-screen"}))
            << c.what; // no temporary file left beside it
    }
}

TEST(LaunchScreen, TheShellKeepsItsPictureAndClosesTheLaunchScreenAfterItsFirstFrame) {
    QTemporaryDir dir;
    AppDelegate delegate;
    delegate.services().checkVersion = [] {};
    ASSERT_TRUE(delegate.applicationDidFinishLaunchingWithOptions({}));
    CrashReporter::stop(); // the launch starts it for the process
    QWidget *shell = delegate.window()->window();
    ui::StatusBar &strip = ui::StatusBar::shared();
    ASSERT_FALSE(strip.isHidden());

    launch::HandOff handOff;
    handOff.snapshotPath = dir.filePath("launch-screen");
    handOff.identity = 42;
    QImage shown(10, 10, QImage::Format_RGB32);
    shown.fill(Qt::white);
    handOff.screen = new launch::LaunchScreen(shown, {});
    handOff.screen->show();
    QPointer<QWidget> launchScreen = handOff.screen;
    // The picture is the shell as drawn now, but for the status strip.
    const QImage withStrip = shell->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage expected = launch::shellPicture(shell).convertToFormat(QImage::Format_RGB32);
    const int stripRows = int(ui::StatusBar::kHeight * expected.devicePixelRatio());
    EXPECT_NE(expected.copy(0, 0, expected.width(), stripRows),
              withStrip.copy(0, 0, expected.width(), stripRows));
    EXPECT_EQ(expected.copy(0, stripRows, expected.width(), expected.height() - stripRows),
              withStrip.copy(0, stripRows, expected.width(), expected.height() - stripRows));
    launch::takeOverFromLaunchScreen(shell, handOff);
    EXPECT_FALSE(strip.isHidden()); // left out of the picture only
    EXPECT_TRUE(QTest::qWaitFor([&] { return launchScreen.isNull(); }, 5000));
    QThreadPool::globalInstance()->waitForDone();
    QByteArray storage;
    // Of the size the client's launch screen asks for.
    EXPECT_EQ(ui::Screen::portraitSize().toSize(), launch::kPoints);
    const QImage kept = launch::readSnapshot(handOff.snapshotPath, 42, shell->size(), &storage);
    ASSERT_FALSE(kept.isNull());
    EXPECT_EQ(kept.deviceIndependentSize().toSize(), shell->size());
    EXPECT_EQ(kept, expected);
    // scripts/screenshots keeps it for people to look at.
    if (const QString pictures = qEnvironmentVariable("ZORV_SCREENSHOT_DIR"); !pictures.isEmpty()) {
        EXPECT_TRUE(kept.save(pictures + "/launch-screen.png"));
    }

    // A current picture is not drawn again.
    handOff.screen = nullptr;
    handOff.snapshotCurrent = true;
    QFile::remove(handOff.snapshotPath);
    launch::takeOverFromLaunchScreen(shell, handOff);
    QThreadPool::globalInstance()->waitForDone();
    EXPECT_FALSE(QFile::exists(handOff.snapshotPath));
}

// The picture goes when what the shell's first frame shows changes after it was drawn (the red dot
// over "我的" comes or goes, the user logs in or out), also while its write is still waiting; news
// under a dot already shown keeps it.
TEST(LaunchScreen, OnlyAChangeOfWhatTheFirstFrameShowsTakesThePictureAway) {
    PushHandler &push = PushHandler::sharedHandler();
    const auto dots = [&push](qint64 sys, qint64 broadcast) {
        ZVPushModel news;
        news.setNotify_sys(sys);
        news.setNotify_broadcast(broadcast);
        push.handleRedDot(news);
    };
    const auto post = [](const QString &name) { NotificationCenter::defaultCenter().post(name); };
    const struct {
        const char *what;
        std::pair<qint64, qint64> before;
        std::function<void()> change;
        bool keeps;
    } cases[] = {
        {"more news under the dot", {3, 0}, [&] { dots(5, 2); }, true},
        {"the system messages read, the broadcasts left", {3, 2}, [&] { push.resetRedBadge(2); }, true},
        {"the dot goes", {3, 0}, [&] { push.resetRedBadge(2); }, false},
        {"the dot comes", {0, 0}, [&] { dots(0, 1); }, false},
        {"a login", {0, 0}, [&] { post(UserViewModel::kNotification_DidLogin); }, false},
        {"a logout", {0, 0}, [&] { post(UserViewModel::kNotification_DidLogout); }, false},
    };
    QWidget shell;
    shell.resize(15, 10);
    for (const auto &c : cases) {
        dots(c.before.first, c.before.second);
        QTemporaryDir dir;
        launch::HandOff start;
        start.snapshotPath = dir.filePath("launch-screen");
        start.identity = 42;
        // The write still waits for a worker when the change comes.
        QThreadPool *pool = QThreadPool::globalInstance();
        QSemaphore busy;
        for (int i = 0; i < pool->maxThreadCount(); ++i)
            pool->start([&busy] { busy.acquire(); });
        launch::takeOverFromLaunchScreen(&shell, start);
        c.change();
        busy.release(pool->maxThreadCount());
        pool->waitForDone();
        EXPECT_EQ(!readBack(start.snapshotPath, 42).isNull(), c.keeps) << c.what;
        // Once written, likewise.
        dots(c.before.first, c.before.second);
        QThreadPool::globalInstance()->waitForDone();
        ASSERT_TRUE(launch::writeSnapshot(start.snapshotPath, 42, testPicture())) << c.what;
        c.change();
        QThreadPool::globalInstance()->waitForDone();
        EXPECT_EQ(!readBack(start.snapshotPath, 42).isNull(), c.keeps) << c.what;
    }
    dots(0, 0);
}

namespace {

// The app as it starts, with the sample user logged in, walked with the finger.
class LaunchPictureJourney : public ServiceTest {
protected:
    void SetUp() override {
        ServiceTest::SetUp();
        ASSERT_FALSE(logInSample());
        delegate.services().checkVersion = [] {};
        ASSERT_TRUE(delegate.applicationDidFinishLaunchingWithOptions({}));
        CrashReporter::stop(); // the launch starts it for the process
        settle();
    }
    void TearDown() override {
        PushHandler::sharedHandler().handleRedDot(ZVPushModel{});
        delete delegate.window();
        UserViewModel::sharedInstance().setCurUserAll(nullptr);
    }
    QWidget *screen() const { return delegate.window()->window(); }
    void settle() {
        for (int i = 0; i < 20; ++i) {
            clock.advance(0.05);
            QTest::qWait(2);
        }
    }
    void tapWidget(const QWidget *w) {
        ASSERT_TRUE(w && w->isVisible());
        Finger(screen(), &clock).tap(w->mapTo(screen(), QPointF(w->width() / 2.0, w->height() / 2.0)));
        settle();
    }
    // The button with this title in sight, as a user finds it.
    void tapButton(const QString &title) {
        for (auto *button : screen()->findChildren<ui::Button *>())
            if (button->isVisible() && button->currentTitle() == title)
                return tapWidget(button);
        ADD_FAILURE() << "no " << title.toStdString() << " in sight";
    }
    // The red dot's colour where the tab bar's dot sits, in a picture of the shell.
    bool redDotIn(const QImage &picture) const {
        const QWidget *dot = delegate.appRootViewController()->redDot();
        const QPointF at = dot->mapTo(screen(), QPointF(dot->width() / 2.0, dot->height() / 2.0));
        const QRgb pixel = picture.pixel((at * picture.devicePixelRatio()).toPoint());
        return qRed(pixel) > 200 && qGreen(pixel) < 80 && qBlue(pixel) < 100;
    }

    ManualClock clock;
    AppDelegate delegate;
};

} // namespace

// With a red dot on "我的" the launch picture is drawn; a logout takes the user's dots away, and the
// next start shows none before its program has loaded: the picture is gone, and the one it keeps
// of its own first frame has no dot either.
TEST_F(LaunchPictureJourney, AfterALogoutTheNextStartShowsNoRedDot) {
    PushHandler::sharedHandler().handlePushWith({{"notify_sys", 3}}, true);
    settle();
    ZVTabBarController *tabs = delegate.appRootViewController();
    ASSERT_TRUE(tabs->redDot()->isVisible());

    QTemporaryDir dir;
    launch::HandOff start;
    start.snapshotPath = dir.filePath("launch-screen");
    start.identity = 42;
    launch::takeOverFromLaunchScreen(screen(), start);
    QThreadPool::globalInstance()->waitForDone();
    const QImage withDot = readBack(start.snapshotPath, 42, screen()->size());
    ASSERT_FALSE(withDot.isNull());
    ASSERT_TRUE(redDotIn(withDot)) << "the picture shows the dot";

    // 我的, the gear, "退出登录".
    ui::TabBar *bar = tabs->tabBar();
    Finger(screen(), &clock).tap(bar->mapTo(screen(), bar->itemRect(3).center()));
    settle();
    auto *nav = qobject_cast<ui::NavigationController *>(tabs->selectedViewController());
    auto *me = nav ? qobject_cast<ZVProfileViewController *>(nav->topViewController()) : nullptr;
    ASSERT_NE(me, nullptr);
    tapWidget(me->profileHeaderView()->settingsBtn());
    tapButton(QStringLiteral("退出登录"));
    ASSERT_FALSE(UserViewModel::sharedInstance().isLogin());
    EXPECT_FALSE(tabs->redDot()->isVisible());
    QThreadPool::globalInstance()->waitForDone();

    // The next start reads what is on disk before its program loads: no picture with the dot.
    const QImage found = readBack(start.snapshotPath, 42, screen()->size());
    EXPECT_TRUE(found.isNull() || !redDotIn(found)) << "the next start would show the logged-out user's dot";
    // Without one it draws its first frame from the stored dots, and keeps that.
    ZVUtil::waitForPendingSaves();
    restart();
    const auto stored = ZVJSONMapper::unarchive<ZVRedNotify>(
        ZVUtil::prefForKey(PushHandler::kRedNotifyPreferenceKey).toByteArray());
    EXPECT_TRUE(!stored || stored->notify_sysandbroadcast() == 0);
    Finger(screen(), &clock).tap(bar->mapTo(screen(), bar->itemRect(0).center()));
    settle();
    launch::HandOff next = start;
    next.snapshotCurrent = !found.isNull();
    launch::takeOverFromLaunchScreen(screen(), next);
    QThreadPool::globalInstance()->waitForDone();
    const QImage kept = readBack(start.snapshotPath, 42, screen()->size());
    ASSERT_FALSE(kept.isNull());
    EXPECT_FALSE(redDotIn(kept));
}

namespace {

// The client's own folders in `home`, and no display.
QProcessEnvironment clientEnvironment(const QTemporaryDir &home) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home.path());
    env.insert("XDG_CONFIG_HOME", home.path() + "/config");
    env.insert("XDG_DATA_HOME", home.path() + "/data");
    env.insert("XDG_CACHE_HOME", home.path() + "/cache");
    env.insert("XDG_RUNTIME_DIR", home.path());
    env.insert("QT_QPA_PLATFORM", "offscreen");
    return env;
}

// Starts the client on `server` and waits until it has asked the service for anything (its home
// screen is out) and `ready()` holds, then ends it as the session would.
void startClient(
    SandboxServer &server, const QProcessEnvironment &env,
    const std::function<bool()> &ready = [] { return true; }, const QStringList &qtOptions = {}) {
    server.requestLog().clear();
    QProcess client;
    client.setProcessEnvironment(env);
    client.start(QStringLiteral(ZORV_CLIENT_PROGRAM),
                 qtOptions + QStringList{"--services",
                                         QStringLiteral("{\"http\":%1}").arg(QUrl(server.baseUrl()).port())});
    EXPECT_TRUE(client.waitForStarted(10000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !server.requestLog().entries().isEmpty() && ready(); }, 30000))
        << client.readAllStandardError().constData();
    client.terminate();
    if (!client.waitForFinished(10000)) {
        client.kill();
        client.waitForFinished(5000);
    }
    EXPECT_EQ(client.exitStatus(), QProcess::NormalExit);
}

} // namespace

// The whole client: the first start keeps the picture, a later one finds it current and keeps it
// as it is, and a start that finds a damaged one, or a pipe, starts as without one and replaces it.
// Qt's own options, which the application object takes out of the command line, change none of it.
TEST(LaunchScreen, TheClientKeepsItsPictureAcrossStartsAndReplacesADamagedOne) {
    SandboxServer server;
    ASSERT_TRUE(server.start());
    QTemporaryDir home;
    const QString picture = home.path() + "/cache/zorv/zorv/launch-screen";
    const quint64 build = launch::buildIdentity(
        QFileInfo(QStringLiteral(ZORV_CLIENT_PROGRAM)).absolutePath() + "/libzorvcorebase.so");
    // One start, until a current picture is kept; the picture as it was left.
    const auto start = [&](const QStringList &qtOptions = {}) {
        startClient(
            server, clientEnvironment(home),
            [&] { return !readBack(picture, build, launch::kPoints).isNull(); }, qtOptions);
        return S_ISREG(modeOf(picture)) ? contents(picture) : QByteArray();
    };
    const QStringList qtOptions = {"-platform",      "offscreen", "-qwindowgeometry", "375x667+0+0",
                                   "--qwindowtitle", "Zorv",      "-style=Fusion"};
    const QByteArray first = start(qtOptions);
    ASSERT_GT(first.size(), 40);
    const QDateTime written = QFileInfo(picture).lastModified();
    EXPECT_EQ(start(qtOptions), first);
    EXPECT_EQ(QFileInfo(picture).lastModified(), written);
    EXPECT_EQ(start(), first);
    EXPECT_EQ(QFileInfo(picture).lastModified(), written);
    overwrite(picture, first.left(first.size() / 2));
    EXPECT_EQ(start(), first);
    // A pipe there would block a start that opened it.
    ASSERT_TRUE(QFile::remove(picture));
    ASSERT_EQ(::mkfifo(QFile::encodeName(picture).constData(), 0600), 0);
    EXPECT_EQ(start(), first);
}

// The command line as the program reads it before the application object exists: Qt's options
// and their values are passed over, the program's own still count, and a bad one still fails.
TEST(LaunchScreen, TheProgramsArgumentsReadTheSameBesideQtsOwn) {
    const QStringList own = {"--services", R"({"http":4321})", "vantoktv://open?jump_type=60"};
    for (const QStringList &qt :
         {QStringList{}, QStringList{"-platform", "offscreen"}, QStringList{"--platform", "xcb:x=1"},
          QStringList{"-qwindowgeometry", "375x667+0+0", "-reverse"},
          QStringList{"-style=Fusion", "-display", ":9"},
          QStringList{"-stylesheet", "a.qss", "-qmljsdebugger=port:1"}}) {
        SCOPED_TRACE(qt.join(' ').toStdString());
        LaunchOptions options;
        ASSERT_TRUE(options.parse(QStringList{"zorv"} + qt + own));
        EXPECT_EQ(options.servicePort("http"), 4321);
        EXPECT_EQ(options.launchAddresses(), QStringList{own.last()});
        EXPECT_TRUE(options.refusedLaunchAddresses().isEmpty());
    }
    LaunchOptions options;
    EXPECT_FALSE(options.parse({"zorv", "-platform", "offscreen", "--no-such-option"}));
}
