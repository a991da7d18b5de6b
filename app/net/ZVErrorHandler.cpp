/*
 * Turns an API error into up to two effects: showing its words and, for the service's own domain,
 * a logout or a version check. The hooks and the record of shown words are function-local statics
 * shared by the static methods, so setters work at any point of start-up.
 */
#include "app/net/ZVErrorHandler.h"

#include "app/net/ZVAPIResult.h"
#include "app/net/ZVConvert.h"
#include "platform/foundation/TellOnce.h"

#include <QJsonValue>

namespace {
struct Hooks {
    std::function<void(const QString &)> showError;
    std::function<void()> logout;
    std::function<void()> checkVersion;
};
Hooks &hooks() {
    static Hooks h;
    return h;
}
TellOnce &wordsShown() {
    static TellOnce words(ZVErrorHandler::kQuietSeconds);
    return words;
}
} // namespace

bool ZVErrorHandler::takeWords(const QString &words) {
    return wordsShown().report(words);
}

// Words noted under the old hook are forgotten, so the new one shows them at once.
void ZVErrorHandler::setShowErrorHook(std::function<void(const QString &)> hook) {
    hooks().showError = std::move(hook);
    wordsShown().forgetAll();
}
void ZVErrorHandler::setLogoutHook(std::function<void()> hook) {
    hooks().logout = std::move(hook);
}
void ZVErrorHandler::setCheckVersionHook(std::function<void()> hook) {
    hooks().checkVersion = std::move(hook);
}
bool ZVErrorHandler::hooksInstalled() {
    return hooks().showError && hooks().logout && hooks().checkVersion;
}

// Null and code 0 mean no error; finish() passes its error here after successes too.
void ZVErrorHandler::handleAPIError(const ZVError *error) {
    if (!error || error->code == 0)
        return;
    const Hooks &h = hooks();
    const auto show = error->userInfo.constFind(QStringLiteral("show"));
    if (show != error->userInfo.constEnd() && ZVConvert::jsonTruth(QJsonValue::fromVariant(*show))) {
        const QString description = error->localizedDescription();
        // takeWords() stands last because it notes the words: without a hook they are not used up.
        if (!description.isEmpty() && h.showError && takeWords(description))
            h.showError(description);
    }
    // Only the service's own codes log out or demand an upgrade; a transport code never does.
    if (error->domain != ZVAPIResult::kErrorDomain)
        return;
    if (error->code == ZVAPIErrorCodeSessionInvalid) {
        if (h.logout)
            h.logout();
    } else if (error->code == ZVAPIErrorCodeUpgradeRequired) {
        if (h.checkVersion)
            h.checkVersion();
    }
}
