// Web pages: the in-app browser beside a bare web engine window, in the same run.
//
// Each sample is a fresh process, so that each first page starts the web engine from nothing, and
// the two kinds alternate so that the machine's load weighs on both alike:
//   bare    a bare widgets window with a QWebEngineView: creating the view and loading the page
//           until the page is painted (the reference);
//   client  the program's own shell (the tab bar window, the router, the browser linked in as the
//           running client has it once its module is loaded): a web page jump routed as a tap does,
//           until the page is painted; then five more pages, each a new screen, at idle.
// "Painted" is the first grab of the web view that shows the page's text. The page is the
// stand-in's about page, served in process. Load averages come before and after; failed samples
// are counted and reported, never dropped silently.
//
// Usage: bench_web_pages [RUNS]   (under a display, else offscreen). A side with a failed sample
// prints FAIL and the exit status is non-zero.
#include "BenchSupport.h"
#include "app/AppDelegate.h"
#include "app/LaunchOptions.h"
#include "app/ZVTabBarController.h"
#include "app/browser/ZVBrowserModule.h"
#include "app/browser/ZVWebPages.h"
#include "app/browser/ZVWebScreen.h"
#include "app/browser/ZVWebView.h"
#include "app/browser/ZVWebViewController.h"
#include "app/router/ZVJumpItem.h"
#include "app/router/ZVRouter.h"
#include "platform/ui/controllers/NavigationController.h"
#include "sandbox/SandboxServer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonDocument>
#include <QProcess>
#include <QQuickWindow>
#include <QTimer>
#include <QWebEngineView>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <vector>

namespace {

constexpr int kTimeoutMs = 60000;
constexpr int kLaterPages = 5;

bool waitUntil(const std::function<bool()> &done, int timeoutMs = kTimeoutMs) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QEventLoop loop;
        QTimer::singleShot(4, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

void idle(int ms) {
    waitUntil([] { return false; }, ms);
}

// The page's dark text has reached the view's picture.
bool painted(QWidget *view) {
    if (!view || view->width() <= 0)
        return false;
    const QImage picture = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); y += 2) {
        const auto *row = reinterpret_cast<const QRgb *>(picture.constScanLine(y));
        for (int x = 0; x < picture.width(); ++x)
            if (qGray(row[x]) < 96)
                return true;
    }
    return false;
}

void showAndSettle(QWidget *window) {
    window->show();
    waitUntil([window] { return window->windowHandle() && window->windowHandle()->isExposed(); }, 10000);
    idle(300);
}

int bare(const QString &page) {
    QWidget window;
    window.resize(375, 667);
    showAndSettle(&window);
    QElapsedTimer clock;
    clock.start();
    auto *view = new QWebEngineView(&window);
    view->setGeometry(0, 64, 375, 603);
    view->show();
    view->load(QUrl(page));
    if (!waitUntil([view] { return painted(view); }))
        return 1;
    std::printf("first %lld\n", clock.elapsed());
    return 0;
}

QWebEngineView *topWebView() {
    ZVTabBarController *tabs = AppDelegate::instance().appRootViewController();
    auto *stack = tabs ? qobject_cast<ui::NavigationController *>(tabs->selectedViewController()) : nullptr;
    auto *screen = stack ? qobject_cast<ZVWebViewController *>(stack->topViewController()) : nullptr;
    return screen && screen->webView() ? screen->webView()->webView() : nullptr;
}

int client() {
    AppDelegate &delegate = AppDelegate::instance();
    delegate.applicationDidFinishLaunchingWithOptions({});
    ZVWebScreen::installInRouter();
    showAndSettle(delegate.window()->window());
    idle(1500); // past the launch's version check and user refresh
    ZVJumpItem item;
    item.setJump_type(ZVJumpType::kWebPage);
    item.setJump_id(ZVWebPages::pageAddress(QStringLiteral("about")));
    for (int k = 0; k <= kLaterPages; ++k) {
        QElapsedTimer clock;
        clock.start();
        ZVRouter::routeWithItem(item);
        if (!waitUntil([] { return painted(topWebView()); }))
            return 1;
        std::printf("%s %lld\n", k == 0 ? "first" : "later", clock.elapsed());
        std::fflush(stdout);
        auto *stack = qobject_cast<ui::NavigationController *>(
            delegate.appRootViewController()->selectedViewController());
        stack->popViewControllerAnimated(false);
        idle(800);
    }
    return 0;
}

int child(const QString &mode, int argc, char **argv) {
    if (mode == QLatin1String("bare")) {
        // A plain web engine program: GL where the platform has it, the share context it asks for.
        QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
        if (qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
            qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    } else {
        ZVBrowserModule::prepareWebEngine();
    }
    QApplication app(argc, argv);
    SandboxServer server;
    if (!server.start())
        return 2;
    if (mode == QLatin1String("bare"))
        return bare(server.baseUrl() + QStringLiteral("/about"));
    LaunchOptions::current().parse(
        {"zorv", "--services",
         QString::fromUtf8(QJsonDocument(server.portsJson()).toJson(QJsonDocument::Compact))});
    return client();
}

} // namespace

int main(int argc, char **argv) {
    // Where there is no display the samples draw offscreen (the children inherit the choice).
    bench::offscreenWithoutDisplay();
    if (argc >= 3 && QByteArray(argv[1]) == "--child")
        return child(QString::fromLatin1(argv[2]), argc, argv);
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 5;
    std::printf("load average %s\n", qPrintable(bench::loadAverage()));
    std::map<QString, std::vector<double>> samples;
    std::map<QString, int> failures;
    for (int run = 0; run < runs; ++run) {
        for (const QString &mode : {QStringLiteral("bare"), QStringLiteral("client")}) {
            QProcess sample;
            sample.setProcessChannelMode(QProcess::SeparateChannels);
            sample.start(QCoreApplication::applicationFilePath(), {"--child", mode});
            const bool ok = sample.waitForFinished(3 * kTimeoutMs) &&
                            sample.exitStatus() == QProcess::NormalExit && sample.exitCode() == 0;
            if (!ok) {
                sample.kill();
                sample.waitForFinished();
                ++failures[mode];
                std::printf("%s: failed (exit %d)\n", qPrintable(mode), sample.exitCode());
                continue;
            }
            for (const QByteArray &line : sample.readAllStandardOutput().split('\n')) {
                const QList<QByteArray> fields = line.split(' ');
                if (fields.size() == 2)
                    samples[mode + ' ' + QString::fromLatin1(fields[0])].push_back(fields[1].toDouble());
            }
            std::printf("%s run %d done\n", qPrintable(mode), run + 1);
            std::fflush(stdout);
        }
    }
    for (const auto &[name, values] : samples)
        std::printf("%-14s median %6.0f ms over %zu samples (min %.0f, max %.0f)\n", qPrintable(name),
                    bench::median(values), values.size(), *std::min_element(values.begin(), values.end()),
                    *std::max_element(values.begin(), values.end()));
    const double bareFirst = bench::median(samples["bare first"]),
                 clientFirst = bench::median(samples["client first"]);
    if (bareFirst > 0)
        std::printf("client first / bare first: %.2f\n", clientFirst / bareFirst);
    for (const auto &[mode, count] : failures)
        std::printf("%s: %d failed runs\n", qPrintable(mode), count);
    std::printf("load average %s\n", qPrintable(bench::loadAverage()));
    bench::Goals goals;
    for (const QString &mode : {QStringLiteral("bare"), QStringLiteral("client")})
        goals.runs(mode + QStringLiteral(": a page painted in each process"), failures[mode], runs);
    return goals.finish();
}
