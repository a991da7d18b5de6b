#include "app/browser/ZVBrowserModule.h"

#include <QCoreApplication>
#include <QLibrary>
#include <QOpenGLContext>

#include <unistd.h>

// Exported by Qt GUI but declared only in a private header; the web engine sets the context
// it shares through the same call.
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext *context);

namespace {

ZVBrowser *&registeredBrowser() {
    static ZVBrowser *browser = nullptr;
    return browser;
}

} // namespace

void ZVBrowserModule::registerBrowser(ZVBrowser *browser) {
    registeredBrowser() = browser;
}

QString ZVBrowserModule::modulePath() {
    return QCoreApplication::applicationDirPath() + QStringLiteral("/zorvbrowser.so");
}

ZVBrowser *ZVBrowserModule::browser() {
#if defined(ZORV_HAVE_WEBENGINE)
    static bool loadTried = false;
    if (!registeredBrowser() && !loadTried) {
        loadTried = true;
        prepareWebEngine();
        QLibrary module(modulePath());
        // A symbol the program lacks fails the load here rather than the first call into it;
        // the module stays loaded for the rest of the process.
        module.setLoadHints(QLibrary::ResolveAllSymbolsHint | QLibrary::PreventUnloadHint);
        if (!module.load())
            qWarning("in-app browser: %s", qPrintable(module.errorString()));
        else if (!registeredBrowser())
            qWarning("in-app browser: %s registered no browser", qPrintable(module.fileName()));
    }
#endif
    return registeredBrowser();
}

void ZVBrowserModule::prepareWebEngine() {
    if (!QCoreApplication::instance()) {
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    } else if (!QOpenGLContext::globalShareContext()) {
        // The context the attribute would have made as the application object was built,
        // made as Qt makes it (set even when it could not be created: the web engine then
        // draws without the GPU). Made here, the GL driver loads only when a page is first
        // opened. It lives as long as the process, as Qt's own does.
        auto *context = new QOpenGLContext;
        context->setFormat(QSurfaceFormat::defaultFormat());
        context->create();
        qt_gl_set_global_share_context(context);
    }
    if (::geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
}
