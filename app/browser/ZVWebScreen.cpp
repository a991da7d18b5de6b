/*
 * Picks the screen for a web address: the test maker's if one is set, else the browser module's,
 * else a placeholder carrying the address's host. The router's factory goes through the same make,
 * so a maker set later also applies to pages the router opens.
 */
#include "app/browser/ZVWebScreen.h"

#include "app/browser/ZVBrowserModule.h"
#include "app/router/ZVPlaceholderViewController.h"
#include "app/router/ZVShellRouter.h"

#include <QUrl>

namespace {
// Empty until a test sets it, and an empty function tests false.
std::function<ui::ViewController *(const QString &)> &testMaker() {
    static std::function<ui::ViewController *(const QString &)> maker;
    return maker;
}
} // namespace

void ZVWebScreen::setMakerForTesting(std::function<ui::ViewController *(const QString &url)> maker) {
    testMaker() = std::move(maker);
}

ui::ViewController *ZVWebScreen::make(const QString &url) {
    if (testMaker())
        return testMaker()(url);
    // The browser's module is loaded on the first page.
    if (ZVBrowser *browser = ZVBrowserModule::browser())
        return browser->webViewController(url);
    return new ZVPlaceholderViewController(QStringLiteral("ZVWebViewController"), QUrl(url).host(), url);
}

void ZVWebScreen::installInRouter() {
    ZVShellRouter::install().setScreenFactory(
        ZVShellRouter::Screen::Web, [](const ZVRouteTarget &target) { return make(target.address); });
}
