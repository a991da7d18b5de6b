#include "NetworkWait.h"

#include "app/net/ZVHTTPAPIManager.h"

#include <QCoreApplication>
#include <QNetworkReply>
#include <QTest>

#include <algorithm>

bool zorvtest::repliesHandled(int timeoutMs) {
    // The manager's replies are its network access manager's children until they are deleted;
    // a reply is finished in the same event that hands it to the caller.
    QNetworkAccessManager &network = ZVHTTPAPIManager::manager().networkAccessManager();
    const bool done = QTest::qWaitFor(
        [&] {
            const QList<QNetworkReply *> replies = network.findChildren<QNetworkReply *>();
            return std::all_of(replies.begin(), replies.end(),
                               [](QNetworkReply *r) { return r->isFinished(); });
        },
        timeoutMs);
    QCoreApplication::processEvents();
    return done;
}
