/*
 * Reads the service's envelope out of a decoded reply and turns its contents into records. The
 * body is set once, at construction, and the getters read it anew on each call; the error alone is
 * built once and kept. The key path readers share valueAtKeyPath(), so a missing step gives no
 * record or an empty list. archive() and unarchive() write and read the body together with that
 * kept error, which is how a result survives being stored as bytes.
 */
#include "app/net/ZVAPIResult.h"

#include "app/net/ZVConvert.h"
#include "app/util/ZVLogging.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>

const QString ZVAPIResult::kErrorDomain = QStringLiteral("com.pavrinel.quenlark.apierror");

namespace {
// Used for two different things: in a reply it holds the status code, in an archive the whole
// error object.
const QString kError = QStringLiteral("error");
const QString kMsg = QStringLiteral("msg");
const QString kShow = QStringLiteral("show");
const QString kList = QStringLiteral("list");
const QString kArchiveErrorCode = QStringLiteral("errorCode");
const QString kArchiveErrorMsg = QStringLiteral("errorMsg");
const QString kArchiveData = QStringLiteral("data");
const QString kDomain = QStringLiteral("domain");
const QString kCode = QStringLiteral("code");
const QString kUserInfo = QStringLiteral("userInfo");
} // namespace

ZVAPIResult::ZVAPIResult(QJsonValue data) : m_data(std::move(data)) {}

qint64 ZVAPIResult::errorCode() const {
    if (!m_data.isObject())
        return ZVAPIErrorCodeMissing;
    const QJsonValue v = m_data.toObject().value(kError);
    // Text is read strictly: "110010" gives 110010, while "abc", like a null or an object here,
    // falls through to the missing code.
    if (v.isString() || v.isDouble() || v.isBool()) {
        if (auto n = ZVConvert::jsonInteger(v, false))
            return *n;
    }
    return ZVAPIErrorCodeMissing;
}

QString ZVAPIResult::errorMsg() const {
    if (!m_data.isObject())
        return {};
    const QJsonValue v = m_data.toObject().value(kMsg);
    // presentText() keeps a "msg" that is there from being null, so that null means "no message"
    // to archive().
    return v.isString() ? ZVConvert::presentText(v.toString()) : QString();
}

const ZVError &ZVAPIResult::error() const {
    if (!m_error) {
        ZVError e;
        e.domain = kErrorDomain;
        e.code = errorCode();
        const QString msg = errorMsg();
        if (!msg.isEmpty())
            e.userInfo.insert(ZVError::kLocalizedDescriptionKey, msg);
        if (m_data.isObject()) {
            const QJsonValue show = m_data.toObject().value(kShow);
            // Kept in its own JSON type, since the service may send it as a number, a text or
            // something else.
            if (!show.isUndefined() && !show.isNull())
                e.userInfo.insert(kShow, show.toVariant());
        }
        m_error = std::move(e);
    }
    return *m_error;
}

QJsonObject ZVAPIResult::dictionary() const {
    return m_data.isObject() ? m_data.toObject() : QJsonObject();
}

// Text is read leniently, so "20" gives 20. A missing, unreadable or negative value gives 0, and
// callers cannot tell these from a real 0.
qint64 ZVAPIResult::pagingValue(const QString &key) const {
    const auto n = ZVConvert::jsonInteger(dictionary().value(key), true);
    return n && *n > 0 ? *n : 0;
}
qint64 ZVAPIResult::count() const {
    return pagingValue(QStringLiteral("count"));
}
qint64 ZVAPIResult::size() const {
    return pagingValue(QStringLiteral("size"));
}
qint64 ZVAPIResult::offset() const {
    return pagingValue(QStringLiteral("offset"));
}

ZVRecordPtr ZVAPIResult::model(const ZVRecordClass &cls) const {
    if (!m_data.isObject())
        return nullptr;
    return ZVModel::modelFromDictionary(cls, m_data.toObject());
}

ZVRecordList ZVAPIResult::arrayOfModel(const ZVRecordClass &cls) const {
    // A body that is itself the list, without the envelope, is still read, with a warning in the
    // log.
    if (m_data.isArray()) {
        qCWarning(lcApp) << "return error, should contain array in 'list";
        return ZVModel::modelListWithDictionaryList(cls, m_data.toArray());
    }
    return ZVModel::modelListWithDictionaryList(cls, dictionary().value(kList).toArray());
}

QJsonValue ZVAPIResult::valueAtKeyPath(const QString &keyPath) const {
    QJsonValue v = m_data;
    for (const QString &part : keyPath.split(u'.')) {
        // Each part is looked up in an object, so "data.room" works but a path cannot step into an
        // array by index. Undefined, unlike null, tells that the path broke off.
        if (!v.isObject())
            return QJsonValue(QJsonValue::Undefined);
        v = v.toObject().value(part);
    }
    return v;
}

ZVRecordPtr ZVAPIResult::model(const ZVRecordClass &cls, const QString &keyPath) const {
    const QJsonValue v = valueAtKeyPath(keyPath);
    return v.isObject() ? ZVModel::modelFromDictionary(cls, v.toObject()) : nullptr;
}

ZVRecordList ZVAPIResult::arrayOfModel(const ZVRecordClass &cls, const QString &keyPath) const {
    const QJsonValue v = valueAtKeyPath(keyPath);
    return v.isArray() ? ZVModel::modelListWithDictionaryList(cls, v.toArray()) : ZVRecordList();
}

QByteArray ZVAPIResult::archive() const {
    // Builds the error if nobody has read it yet, so the archive holds one in any case.
    const ZVError &e = error();
    QJsonObject root;
    root.insert(kArchiveErrorCode, errorCode());
    root.insert(kError, QJsonObject{{kDomain, e.domain},
                                    {kCode, e.code},
                                    {kUserInfo, QJsonObject::fromVariantMap(e.userInfo)}});
    const QString msg = errorMsg();
    if (!msg.isNull())
        root.insert(kArchiveErrorMsg, msg);
    // With the key left out, unarchive() reads an undefined value for it and the body is undefined
    // again.
    if (!m_data.isUndefined())
        root.insert(kArchiveData, m_data);
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

std::shared_ptr<ZVAPIResult> ZVAPIResult::unarchive(const QByteArray &bytes) {
    QJsonParseError parseError{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError || !doc.isObject())
        return nullptr;
    const QJsonObject root = doc.object();
    const QJsonValue errorValue = root.value(kError);
    // The code is checked as a sign of a whole archive but not restored from here: errorCode()
    // works it out again from the body.
    if (!errorValue.isObject() || !root.value(kArchiveErrorCode).isDouble())
        return nullptr;
    auto result = std::make_shared<ZVAPIResult>(root.value(kArchiveData));
    const QJsonObject eo = errorValue.toObject();
    ZVError e;
    e.domain = eo.value(kDomain).toString();
    e.code = eo.value(kCode).toInteger();
    e.userInfo = eo.value(kUserInfo).toObject().toVariantMap();
    // Set directly, so that error() returns the stored error instead of building one from the
    // body.
    result->m_error = std::move(e);
    return result;
}
