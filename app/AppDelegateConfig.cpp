/*
 * Loads the outside services' configuration from JSON, by default the compiled-in file, into an
 * AppDelegateConfig. load() goes through the root object's sections and passes the required texts
 * through one Reader, which collects the names of those it cannot get, so a single error text can
 * list them together. A gap does not stop the reading: the caller gets whatever was found and
 * learns of the rest only through the error text.
 */
#include "app/AppDelegateConfig.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

// Kept out of the anonymous namespace below: Q_INIT_RESOURCE declares a function that has to be
// found at global scope.
static void initConfigResource() {
    // The file lives in a static library's resources, which the linker keeps only when asked.
    Q_INIT_RESOURCE(config);
}

namespace {

// The configuration is a few lines; a file beyond this is no configuration of ours.
constexpr qint64 kMaxConfigBytes = 1 << 20;

struct Reader {
    QStringList missing;

    // An absent key, a value that is not a string and an empty string all count as missing: the
    // dotted name is noted, for example "share.qq.app_id", and the field stays empty.
    QString text(const QJsonObject &o, const QString &section, const QString &key) {
        const QJsonValue v = o.value(key);
        if (!v.isString() || v.toString().isEmpty()) {
            missing << section + QLatin1Char('.') + key;
            return {};
        }
        return v.toString();
    }

    // An absent platform section reads as an empty object, so its three entries are each reported.
    AppDelegateConfig::Platform platform(const QJsonObject &share, const QString &name, const QString &idKey,
                                         const QString &secretKey) {
        const QJsonObject o = share.value(name).toObject();
        const QString section = QStringLiteral("share.") + name;
        return {text(o, section, idKey), text(o, section, secretKey),
                text(o, section, QStringLiteral("redirect_url"))};
    }
};

} // namespace

QString AppDelegateConfig::defaultPath() {
    return QStringLiteral(":/config/services.json");
}

AppDelegateConfig AppDelegateConfig::load(const QString &path, QString *error) {
    initConfigResource();
    AppDelegateConfig config;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("cannot read the services configuration %1").arg(path);
        return config;
    }
    // Read as long as it is (a read of the most it may be would take a megabyte first and hand it
    // back to the system after, at each start).
    const QJsonDocument doc =
        QJsonDocument::fromJson(file.size() <= kMaxConfigBytes ? file.readAll() : QByteArray());
    // An oversized file ends here too: it is parsed as empty bytes, which give a null document.
    if (!doc.isObject()) {
        if (error)
            *error = QStringLiteral("the services configuration %1 is not a JSON object").arg(path);
        return config;
    }
    const QJsonObject root = doc.object();
    Reader r;
    const QJsonObject analytics = root.value(QStringLiteral("analytics")).toObject();
    config.analyticsAppKey = r.text(analytics, QStringLiteral("analytics"), QStringLiteral("app_key"));
    config.analyticsChannel = r.text(analytics, QStringLiteral("analytics"), QStringLiteral("channel"));

    const QJsonObject share = root.value(QStringLiteral("share")).toObject();
    config.shareAppKey = r.text(share, QStringLiteral("share"), QStringLiteral("app_key"));
    config.wechat =
        r.platform(share, QStringLiteral("wechat"), QStringLiteral("app_id"), QStringLiteral("secret"));
    config.weibo =
        r.platform(share, QStringLiteral("weibo"), QStringLiteral("app_key"), QStringLiteral("secret"));
    // QQ's "app_key" fills the secret field, whereas Weibo's "app_key" fills the id.
    config.qq = r.platform(share, QStringLiteral("qq"), QStringLiteral("app_id"), QStringLiteral("app_key"));

    const QJsonObject im = root.value(QStringLiteral("im")).toObject();
    config.imAppKey = r.text(im, QStringLiteral("im"), QStringLiteral("app_key"));

    const QJsonObject push = root.value(QStringLiteral("push")).toObject();
    config.pushAppKey = r.text(push, QStringLiteral("push"), QStringLiteral("app_key"));
    config.pushChannel = r.text(push, QStringLiteral("push"), QStringLiteral("channel"));
    // Absent or not a boolean, this counts as production and is not reported as missing.
    config.pushProduction = push.value(QStringLiteral("production")).toBool(true);
    config.searchAuth =
        root.value(QStringLiteral("search")).toObject().value(QStringLiteral("auth")).toString();

    // The text is cleared on success, so a caller can test it for emptiness.
    if (error) {
        // Names the missing entries, never their values.
        *error = r.missing.isEmpty()
                     ? QString()
                     : QStringLiteral("the services configuration lacks %1").arg(r.missing.join(", "));
    }
    return config;
}
