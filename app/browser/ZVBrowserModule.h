#pragma once

#include <QString>

namespace ui {
class ViewController;
}

// What the program asks of the in-app browser. The browser and the web engine under it live in
// a module of their own (zorvbrowser.so next to the executable), loaded at the first page: the
// engine's libraries would otherwise come before the first frame, and stay in memory (some 26 MB
// resident) through a session that opens no page. A program that links the browser in (the
// tests) has it registered at start and loads nothing.
class ZVBrowser {
public:
    virtual ~ZVBrowser() = default;
    // A screen showing the page at the address (an empty one opens the web home page).
    virtual ui::ViewController *webViewController(const QString &url) = 0;
};

namespace ZVBrowserModule {

// The browser, its module loaded on first use; nullptr (after a warning) when the module cannot
// be loaded or the program is built without the web engine.
ZVBrowser *browser();

// Where the module is looked for: next to the executable.
QString modulePath();

// Called by the browser itself as its module is loaded (or at start when it is linked in).
void registerBrowser(ZVBrowser *browser);

// What the web engine needs before it starts: its pages in Chinese whatever the environment's
// language, its start-up report kept off the console (QT_LOGGING_RULES can turn it on), and,
// when running as root, no Chromium sandbox (it refuses to start otherwise). The pages are drawn
// in software, into the window's own backing store (ZVBrowserPlugin), so the engine needs no GL
// context and the phone's window is never made again for one.
void prepareWebEngine();

} // namespace ZVBrowserModule
