#include "BrowserFixture.h"

#include "app/browser/ZVWebPages.h"
#include "app/browser/ZVWebScreen.h"
#include "app/browser/ZVWebViewController.h"

#include <QProcess>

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
}
