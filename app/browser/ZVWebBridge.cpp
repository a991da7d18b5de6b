/*
 * Carries messages from a page's JavaScript to a Qt signal. Installing publishes this object on a
 * web channel and injects a script that defines the page's function; calls to it arrive at
 * OCAlert(), which emits the signal from the event loop.
 */
#include "app/browser/ZVWebBridge.h"

#if defined(ZORV_HAVE_WEBENGINE)

#include <QFile>
#include <QPointer>
#include <QWebChannel>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>

namespace {

// The script spells this name out as channel.objects.ZVWebBridge, so the two must change together.
const QString kObjectName = QStringLiteral("ZVWebBridge");
const QString kScriptName = QStringLiteral("zorv-ocalert");

// Calls made before the channel is up wait in a queue and go in order once it is.
const char *const kBootstrap = R"JS(
(function () {
    if (window.OCAlert) return;
    var bridge = null;
    var waiting = [];
    window.OCAlert = function (message) {
        var text = String(message);
        if (bridge) bridge.OCAlert(text); else waiting.push(text);
    };
    new QWebChannel(qt.webChannelTransport, function (channel) {
        bridge = channel.objects.ZVWebBridge;
        waiting.forEach(function (text) { bridge.OCAlert(text); });
        waiting = [];
    });
})();
)JS";

// The channel library goes first because the bootstrap uses QWebChannel as soon as it runs.
QString bridgeScriptSource() {
    QFile channelJs(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    QString source;
    if (channelJs.open(QIODevice::ReadOnly))
        source = QString::fromUtf8(channelJs.readAll());
    return source + QString::fromUtf8(kBootstrap);
}

} // namespace

void ZVWebBridge::OCAlert(const QString &message) {
    // Queued, so the page's call is finished before a receiver runs; with this as context, the
    // call is dropped if the bridge is destroyed first.
    QMetaObject::invokeMethod(
        this, [this, message] { emit alertRequested(message); }, Qt::QueuedConnection);
}

void ZVWebBridge::installOn(QWebEnginePage *page) {
    if (!m_channel) {
        m_channel = new QWebChannel(this);
        m_channel->registerObject(kObjectName, this);
    }
    // The channel and the script must share a world, or the script would not find
    // qt.webChannelTransport.
    page->setWebChannel(m_channel, QWebEngineScript::MainWorld);
    QWebEngineScript script;
    script.setName(kScriptName);
    script.setSourceCode(bridgeScriptSource());
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(false); // the main frame's page only
    page->scripts().insert(script);
}

#endif
