#include "app/browser/ZVBrowserModule.h"

#include "app/util/ZVLogging.h"
#include "platform/foundation/PlatformLogging.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLibrary>
#include <QLoggingCategory>
#include <QOpenGLContext>

#include <atomic>

#include <unistd.h>

// Exported by Qt GUI but declared only in a private header; the web engine reads the context it
// would share through the same place.
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext *context);

namespace {

// Set from the module's own initialisation, which runs on the thread that loads it.
std::atomic<ZVBrowser *> &registeredBrowser() {
    static std::atomic<ZVBrowser *> browser = nullptr;
    return browser;
}

#if defined(ZORV_HAVE_WEBENGINE)
// Loads the module; safe on any thread (it makes no Qt objects beyond the library handle).
bool loadModule(QString *error) {
    QElapsedTimer clock;
    clock.start();
    QLibrary module(ZVBrowserModule::modulePath());
    // A symbol the program lacks fails the load here rather than the first call into it;
    // the module stays loaded for the rest of the process.
    module.setLoadHints(QLibrary::ResolveAllSymbolsHint | QLibrary::PreventUnloadHint);
    if (!module.load()) {
        *error = module.errorString();
        return false;
    }
    qCDebug(lcApp, "in-app browser: module loaded in %lld ms", clock.elapsed());
    if (!registeredBrowser().load())
        *error = module.fileName() + QStringLiteral(" registered no browser");
    return registeredBrowser().load() != nullptr;
}
#endif

} // namespace

void ZVBrowserModule::registerBrowser(ZVBrowser *browser) {
    registeredBrowser() = browser;
}

QString ZVBrowserModule::modulePath() {
    return QCoreApplication::applicationDirPath() + QStringLiteral("/zorvbrowser.so");
}

ZVBrowser *ZVBrowserModule::browser() {
#if defined(ZORV_HAVE_WEBENGINE)
    static bool tried = false;
    if (!registeredBrowser().load() && !tried) {
        tried = true;
        prepareWebEngine();
        QString error;
        if (!loadModule(&error))
            qCWarning(lcApp, "in-app browser: %s", qPrintable(error));
    }
#endif
    return registeredBrowser().load();
}

void ZVBrowserModule::prepareWebEngine() {
    static bool prepared = false;
    if (prepared)
        return;
    prepared = true;
    // The engine's libraries, as they load, insist on a GL context to share (made on the main
    // thread, or they stop the program) unless one is already set. Its pages are drawn in
    // software, so the context is never used: it is set but not created, and no GL driver loads.
    if (!QCoreApplication::instance())
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    else if (!QOpenGLContext::globalShareContext())
        qt_gl_set_global_share_context(new QOpenGLContext); // lives as long as the process
    // Finding no GL behind that context, the engine says so once as it starts; it is as meant.
    quietExpectedWarning(QStringLiteral("No suitable graphics backend found"));
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    // The engine's own pages (a refused connection, a missing host) speak the program's language.
    if (!flags.contains("--lang"))
        flags += " --lang=zh-CN";
    // Chromium's own log lines (an error that there is no GL, which is as meant) stay off the console
    // unless the flags ask for a level.
    if (!flags.contains("--log-level"))
        flags += " --log-level=3";
    // The engine's sandbox cannot start as root. It is turned off with the engine's own switch:
    // turned off through QTWEBENGINE_DISABLE_SANDBOX, the engine says so on the console.
    if (::geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX") &&
        !flags.contains("--no-sandbox"))
        flags += " --no-sandbox";
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags.trimmed());
    // The engine reports its set-up in some twenty lines at the first page; rules from the
    // environment come after these and can turn it on again.
    QLoggingCategory::setFilterRules(
        QStringLiteral("qt.webenginecontext.info=false\nqt.webenginecontext.debug=false"));
}
