/*
 * Puts a filter in front of Qt's message handler to swallow chosen warning lines. The first
 * quietExpectedWarning call installs it, and each call adds a trimmed line to a set that
 * filterMessage checks under the same mutex.
 */
#include "platform/foundation/PlatformLogging.h"

#include <QMutex>
#include <QSet>

#include <cstdio>
#include <mutex>

Q_LOGGING_CATEGORY(lcPlatform, "zorv.platform", QtInfoMsg)

namespace {

struct QuietWarnings {
    QMutex mutex; // messages come from any thread
    QSet<QString> lines;
    QtMessageHandler next = nullptr;
};

QuietWarnings &quiet() {
    static QuietWarnings q;
    return q;
}

void filterMessage(QtMsgType type, const QMessageLogContext &context, const QString &message) {
    QuietWarnings &q = quiet();
    QtMessageHandler next = nullptr;
    {
        QMutexLocker lock(&q.mutex);
        if (type == QtWarningMsg && (!context.category || qstrcmp(context.category, "default") == 0) &&
            q.lines.contains(message.trimmed()))
            return;
        // Copied out so that the next handler runs without the mutex and slow output does not hold
        // up other threads.
        next = q.next;
    }
    if (next)
        next(type, context, message);
    else
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

} // namespace

void quietExpectedWarning(const QString &message) {
    QuietWarnings &q = quiet();
    static std::once_flag installed;
    std::call_once(installed, [&q] {
        QtMessageHandler previous = qInstallMessageHandler(filterMessage);
        // Until this store, messages find next null and go to stderr.
        QMutexLocker lock(&q.mutex);
        q.next = previous;
    });
    QMutexLocker lock(&q.mutex);
    q.lines.insert(message.trimmed());
}
