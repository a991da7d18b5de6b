#include "BrowserFixture.h"
#include "XServer.h"

#include "app/browser/ZVWebPages.h"
#include "app/browser/ZVWebScreen.h"
#include "app/browser/ZVWebViewController.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <optional>

using namespace browsertest;

// A program that links the browser in has it registered at start: web screens are its own.
TEST_F(BrowserTest, WebScreensComeFromTheLinkedInBrowser) {
    const QString about = ZVWebPages::pageAddress("about");
    std::unique_ptr<ui::ViewController> screen(ZVWebScreen::make(about));
    auto *web = qobject_cast<ZVWebViewController *>(screen.get());
    ASSERT_NE(web, nullptr);
    EXPECT_EQ(web->url(), about);
}

// The client does not link the browser: a launch address that opens a page makes it load the
// browser's module (and the web engine), which then asks the stand-in for the page.
TEST_F(BrowserTest, TheClientLoadsTheBrowserModuleForAPageFromALaunchAddress) {
    const QString services =
        QString::fromUtf8(QJsonDocument(server.portsJson()).toJson(QJsonDocument::Compact));
    QProcess client;
    client.setProcessChannelMode(QProcess::MergedChannels);
    client.start(
        QStringLiteral(ZORV_CLIENT),
        {"--services", services, "vantoktv://x?jump_type=90&url=" + ZVWebPages::pageAddress("about")});
    ASSERT_TRUE(client.waitForStarted());
    const auto requested = [&] {
        for (const WebPageLog::Entry &entry : log().entries())
            if (entry.path == "/about")
                return true;
        return false;
    };
    QString output;
    const bool ended = QTest::qWaitFor(
        [&] {
            output += QString::fromLocal8Bit(client.readAll());
            return requested() || output.contains("in-app browser:") ||
                   client.state() == QProcess::NotRunning;
        },
        60000);
    const bool wasRunning = client.state() == QProcess::Running;
    client.terminate();
    if (!client.waitForFinished(10000))
        client.kill();
    output += QString::fromLocal8Bit(client.readAll()) +
              QStringLiteral("\nexit status %1 code %2").arg(client.exitStatus()).arg(client.exitCode());
    EXPECT_TRUE(ended && wasRunning) << output.toStdString();
    EXPECT_TRUE(requested()) << output.toStdString();
    EXPECT_FALSE(output.contains("in-app browser:")) << output.toStdString();
    // The engine starts quietly: what it says of its drawing in software and of its sandbox (off as
    // root) are as meant, and none of the user's business.
    for (const char *line : {"No suitable graphics backend found", "Sandboxing disabled by user."})
        EXPECT_FALSE(output.contains(QLatin1String(line))) << output.toStdString();
}

namespace {

// The client on a virtual display of its own, in a home of its own (so that no other client of
// the user answers its single-instance socket).
class ClientOnDisplay {
public:
    bool start(const QString &services) {
        m_services = services;
        if (!m_x.start()) {
            m_output += m_x.errors();
            return false;
        }
        QProcessEnvironment env = m_x.environment();
        env.remove("QT_LOGGING_RULES");
        for (const char *dir : {"XDG_RUNTIME_DIR", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"}) {
            QDir(m_home.path()).mkdir(dir);
            env.insert(dir, m_home.filePath(dir));
        }
        QFile::setPermissions(m_home.filePath("XDG_RUNTIME_DIR"),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        m_env = env;
        m_client.setProcessEnvironment(m_env);
        m_client.setProcessChannelMode(QProcess::MergedChannels);
        m_client.start(QStringLiteral(ZORV_CLIENT), {"--services", services});
        return m_client.waitForStarted();
    }
    ~ClientOnDisplay() {
        if (m_client.state() != QProcess::NotRunning) {
            m_client.kill();
            m_client.waitForFinished();
        }
    }
    // The phone window's native id, once it is on screen; empty while there is none.
    QString windowId() {
        const std::optional<QString> tree = m_x.xwininfo({"-root", "-tree"});
        for (const QString &line : tree.value_or(QString()).split('\n'))
            // The phone's window, not the 1 x 1 group leader that carries the program's name too.
            if (line.contains(QStringLiteral("\"Zorv\"")) && line.contains(QStringLiteral("375x667")))
                return line.trimmed().section(' ', 0, 0);
        return {};
    }
    // Hands an address to the running client, as a second start does.
    int handOver(const QString &address) {
        QProcess second;
        second.setProcessEnvironment(m_env);
        second.start(QStringLiteral(ZORV_CLIENT), {"--services", m_services, address});
        second.waitForFinished(30000);
        return second.exitCode();
    }
    // Quits as Ctrl+C does and answers everything the client printed.
    QString quit() {
        m_client.terminate();
        if (!m_client.waitForFinished(30000))
            m_client.kill();
        m_output += QString::fromLocal8Bit(m_client.readAll());
        return m_output;
    }
    QString output() {
        m_output += QString::fromLocal8Bit(m_client.readAll());
        return m_output;
    }
    QProcess &client() { return m_client; }

private:
    QTemporaryDir m_home;
    zorvtest::XServer m_x; // stopped after the client
    QProcess m_client;
    QProcessEnvironment m_env;
    QString m_services, m_output;
};

} // namespace

// Opening the first page keeps the one native window the client started with (a window made again
// jumps back to its default place), and quitting with the page open prints nothing of the engine:
// no set-up report, no page left behind its profile, no debug line.
TEST_F(BrowserTest, TheClientKeepsItsWindowAndQuitsQuietlyWithAPageOpen) {
    for (const char *tool : {"Xvfb", "xwininfo"})
        if (QStandardPaths::findExecutable(tool).isEmpty())
            GTEST_SKIP() << tool << " is missing (scripts/deps installs xvfb and x11-utils)";
    ClientOnDisplay run;
    ASSERT_TRUE(
        run.start(QString::fromUtf8(QJsonDocument(server.portsJson()).toJson(QJsonDocument::Compact))))
        << run.output().toStdString();
    QString before;
    // A client that ended (it could not open its window) ends the wait.
    const bool ended = QTest::qWaitFor(
        [&] { return !(before = run.windowId()).isEmpty() || run.client().state() == QProcess::NotRunning; },
        30000);
    ASSERT_TRUE(ended && !before.isEmpty()) << run.output().toStdString();

    EXPECT_EQ(run.handOver("vantoktv://x?jump_type=90&url=" + ZVWebPages::pageAddress("about")), 0);
    const auto requested = [&] {
        for (const WebPageLog::Entry &entry : log().entries())
            if (entry.path == "/about")
                return true;
        return false;
    };
    ASSERT_TRUE(QTest::qWaitFor(requested, 60000)) << run.output().toStdString();
    // A fixed wait: the page drawn in the other process, which reports nothing when it is.
    QTest::qWait(1500);
    EXPECT_EQ(run.windowId(), before);

    const QString output = run.quit();
    EXPECT_EQ(run.client().exitStatus(), QProcess::NormalExit) << output.toStdString();
    for (const char *unwanted : {"Release of profile", "qt.webenginecontext", "url = ", "in-app browser:"})
        EXPECT_FALSE(output.contains(QLatin1String(unwanted))) << unwanted << "\n" << output.toStdString();
}
