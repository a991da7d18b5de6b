#include "platform/push/PushClient.h"

PushClient &PushClient::shared() {
    static PushClient client;
    return client;
}

void PushClient::start(const Config &config, const QVariantMap &launchOptions) {
    if (m_started)
        return;
    m_config = config;
    m_launchOptions = launchOptions;
    m_started = true;
}

void PushClient::setAlias(const QString &alias, AliasCompletion completion) {
    if (!isRegisteredForRemoteNotifications()) {
        if (completion)
            completion(-1, alias);
        return;
    }
    m_alias = alias;
    if (completion)
        completion(0, alias);
}
