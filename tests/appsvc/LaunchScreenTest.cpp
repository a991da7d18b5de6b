// The launch screen: the shell's picture kept from the last start, shown before the program loads,
// and closed by the shell once its own first frame is out.
#include "AppSvcTestSupport.h"

#include "app/AppDelegate.h"
#include "app/LaunchHandOff.h"
#include "app/LaunchScreen.h"
#include "platform/crash/CrashReporter.h"
#include "platform/ui/system/StatusBar.h"
#include "sandbox/SandboxRequestLog.h"

#include <QFileInfo>
#include <QPainter>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThreadPool>

#include <cstring>

using namespace appsvctest;

namespace {

QImage testPicture() {
    QImage image(30, 20, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter(&image).fillRect(5, 5, 10, 8, QColor(246, 146, 0));
    image.setDevicePixelRatio(2);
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

} // namespace

TEST(LaunchScreen, APictureComesBackOnlyWholeAndForTheBuildThatKeptIt) {
    QTemporaryDir dir;
    const QString path = dir.filePath("cache/launch-screen");
    constexpr quint64 kBuild = 0x1234;
    ASSERT_TRUE(launch::writeSnapshot(path, kBuild, testPicture()));
    QByteArray storage;
    const QImage back = launch::readSnapshot(path, kBuild, &storage);
    ASSERT_FALSE(back.isNull());
    EXPECT_EQ(back.size(), QSize(30, 20));
    EXPECT_EQ(back.devicePixelRatio(), 2);
    EXPECT_EQ(back, testPicture().convertToFormat(QImage::Format_RGB32));

    const QByteArray good = contents(path);
    QByteArray wider = good;
    const qint32 width = 31;
    std::memcpy(wider.data() + 16, &width, sizeof width); // the header's width
    QByteArray huge = good;
    const qint32 side = 1 << 30;
    std::memcpy(huge.data() + 16, &side, sizeof side);
    std::memcpy(huge.data() + 20, &side, sizeof side);
    const struct {
        const char *what;
        QByteArray file;
        quint64 build;
    } refused[] = {
        {"another build's", good, kBuild + 1},
        {"no build", good, 0},
        {"cut short", good.left(good.size() - 1), kBuild},
        {"with more after it", good + "x", kBuild},
        {"a header only", good.left(32), kBuild},
        {"not a picture", QByteArray("ZVLNCH01"), kBuild},
        {"another kind of file", QByteArray(good.size(), 'z'), kBuild},
        {"its width changed", wider, kBuild},
        {"sides past any screen", huge, kBuild},
    };
    for (const auto &c : refused) {
        overwrite(path, c.file);
        QByteArray kept;
        EXPECT_TRUE(launch::readSnapshot(path, c.build, &kept).isNull()) << c.what;
    }
    QByteArray none;
    EXPECT_TRUE(launch::readSnapshot(dir.filePath("missing"), kBuild, &none).isNull());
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
    const QImage kept = launch::readSnapshot(handOff.snapshotPath, 42, &storage);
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

// The whole client: the first start keeps the picture, a later one finds it current and keeps it
// as it is, and a start that finds a damaged one starts as without one and replaces it.
TEST(LaunchScreen, TheClientKeepsItsPictureAcrossStartsAndReplacesADamagedOne) {
    SandboxServer server;
    ASSERT_TRUE(server.start());
    QTemporaryDir home;
    const QString picture = home.path() + "/cache/zorv/zorv/launch-screen";
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home.path());
    env.insert("XDG_CONFIG_HOME", home.path() + "/config");
    env.insert("XDG_DATA_HOME", home.path() + "/data");
    env.insert("XDG_CACHE_HOME", home.path() + "/cache");
    env.insert("XDG_RUNTIME_DIR", home.path());
    env.insert("QT_QPA_PLATFORM", "offscreen");
    const quint16 port = quint16(QUrl(server.baseUrl()).port());
    // One start, until it has asked the service for anything; the picture as it was left.
    const auto start = [&] {
        server.requestLog().clear();
        QProcess client;
        client.setProcessEnvironment(env);
        client.start(QStringLiteral(ZORV_CLIENT_PROGRAM),
                     {"--services", QStringLiteral("{\"http\":%1}").arg(port)});
        EXPECT_TRUE(client.waitForStarted(10000));
        EXPECT_TRUE(QTest::qWaitFor([&] { return !server.requestLog().entries().isEmpty(); }, 30000))
            << client.readAllStandardError().constData();
        EXPECT_TRUE(QTest::qWaitFor([&] { return QFile::exists(picture); }, 10000));
        client.terminate();
        if (!client.waitForFinished(10000)) {
            client.kill();
            client.waitForFinished(5000);
        }
        EXPECT_EQ(client.exitStatus(), QProcess::NormalExit);
        return contents(picture);
    };
    const QByteArray first = start();
    ASSERT_GT(first.size(), 32);
    const QDateTime written = QFileInfo(picture).lastModified();
    EXPECT_EQ(start(), first);
    EXPECT_EQ(QFileInfo(picture).lastModified(), written);
    overwrite(picture, first.left(first.size() / 2));
    EXPECT_EQ(start(), first);
}
