#include "platform/share/ShareService.h"

#include "platform/foundation/DelayedCalls.h"

#include <QCoreApplication>

ShareService &ShareService::shared() {
    static ShareService service;
    return service;
}

void ShareService::setPlatform(Platform platform, const Registration &registration) {
    m_platforms.insert(platform, registration);
}

std::optional<ShareService::Registration> ShareService::registration(Platform platform) const {
    const auto it = m_platforms.constFind(platform);
    if (it == m_platforms.cend())
        return std::nullopt;
    return *it;
}

bool ShareService::handleOpenURL(const QUrl &url) {
    m_lastOfferedUrl = url;
    return false;
}

bool ShareService::isInstalled(Platform) const {
    return false;
}

ShareService::Error ShareService::notAvailable() {
    return {kErrorDomain, kErrorNotAvailable, kNotAvailableMessage};
}

void ShareService::shareToPlatform(const QString &, const QVariantMap &, ShareCompletion completion) {
    if (!completion)
        return;
    DelayedCalls::onMain(QCoreApplication::instance(),
                         [completion = std::move(completion)] { completion(notAvailable()); });
}

void ShareService::loginWithPlatform(const QString &, LoginCompletion completion) {
    if (!completion)
        return;
    DelayedCalls::onMain(QCoreApplication::instance(),
                         [completion = std::move(completion)] { completion({}, notAvailable()); });
}
