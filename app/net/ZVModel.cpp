/*
 * Builds model records from JSON objects, arrays and texts, writes them back, and compares them by
 * primary key. Text input is parsed first and then takes the same object and list builders as
 * ready-made JSON. Those conversions run under ZVRecordIO's model rules. Equality and hash both
 * start from primaryKeyValue(), which reads non-text keys under the mapper rules instead.
 */
#include "app/net/ZVModel.h"

#include "app/net/ZVConvert.h"
#include "app/util/ZVLogging.h"

#include <QDebug>
#include <QHash>
#include <QJsonDocument>

ZV_RECORD_CLASS(ZVModel, nullptr)

namespace {
// The flag separates a failed parse from a parsed document; callers still check whether the top
// level is the object or array they need.
QJsonDocument parseJSONText(const ZVRecordClass &cls, const QString &json, bool *ok) {
    *ok = false;
    if (json.isEmpty())
        return {};
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(json.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError) {
        // The two-argument arg() fills both places in one pass, so a %1 inside the JSON text stays
        // as it is.
        qCWarning(lcApp).noquote() << QStringLiteral("Error %1 无法解析JSON！:%2").arg(cls.name(), json);
        return {};
    }
    *ok = true;
    return doc;
}

QString textForm(const QJsonValue &v) {
    if (v.isString())
        return v.toString();
    if (auto n = ZVConvert::jsonNumberText(v))
        return *n;
    return QStringLiteral("(null)");
}
} // namespace

ZVRecordPtr ZVModel::modelFromDictionary(const ZVRecordClass &cls, const QJsonObject &object) {
    return ZVRecordIO::build(cls, object, ZVRecordIO::modelRules());
}

// Entries that are not objects are dropped, so positions in the result need not match the input.
ZVRecordList ZVModel::modelListWithDictionaryList(const ZVRecordClass &cls, const QJsonArray &list) {
    ZVRecordList out;
    out.reserve(list.size());
    for (const QJsonValue &v : list)
        if (v.isObject())
            out.append(modelFromDictionary(cls, v.toObject()));
    return out;
}

QJsonArray ZVModel::dictionaryListWithModelList(const ZVRecordList &models) {
    QJsonArray out;
    for (const auto &m : models)
        if (m)
            out.append(ZVRecordIO::write(*m, ZVRecordIO::modelRules()));
    return out;
}

ZVRecordPtr ZVModel::modelFromJSONString(const ZVRecordClass &cls, const QString &json) {
    bool ok = false;
    const QJsonDocument doc = parseJSONText(cls, json, &ok);
    if (!ok || !doc.isObject())
        return nullptr;
    return modelFromDictionary(cls, doc.object());
}

ZVRecordList ZVModel::modelListFromJSONString(const ZVRecordClass &cls, const QString &json) {
    bool ok = false;
    const QJsonDocument doc = parseJSONText(cls, json, &ok);
    if (!ok || !doc.isArray())
        return {};
    return modelListWithDictionaryList(cls, doc.array());
}

QString ZVModel::JSONStringFromModelList(const ZVRecordList &models) {
    return QString::fromUtf8(
        QJsonDocument(dictionaryListWithModelList(models)).toJson(QJsonDocument::Compact));
}

QJsonObject ZVModel::dataDictionary() const {
    return ZVRecordIO::write(*this, ZVRecordIO::modelRules());
}

QString ZVModel::JSONString() const {
    return QString::fromUtf8(QJsonDocument(dataDictionary()).toJson(QJsonDocument::Compact));
}

QJsonValue ZVModel::primaryKeyValue() const {
    const QString key = modelPrimaryKey();
    if (key.isEmpty())
        return QJsonValue(QJsonValue::Undefined);
    const ZVField *f = recordClass().field(key);
    if (!f || f->kind == ZVFieldKind::Record || f->kind == ZVFieldKind::RecordList)
        return QJsonValue(QJsonValue::Undefined);
    if (f->kind == ZVFieldKind::Text) {
        const QString &s = f->ref<QString>(*this);
        return s.isNull() ? QJsonValue(QJsonValue::Undefined) : QJsonValue(s);
    }
    // The mapper rules give every field a key, so a property the model base does not map is still
    // found. Number and flag fields have no absent state: an integer key holding 0 counts as a
    // value.
    return ZVRecordIO::write(*this, ZVRecordIO::mapperRules()).value(f->jsonKey);
}

bool ZVModel::isEqual(const ZVRecord *other) const {
    if (other == this)
        return true;
    // A class table is one static object, so equal addresses mean the same class, which also makes
    // the cast below valid.
    if (!other || &other->recordClass() != &recordClass())
        return false;
    const QJsonValue mine = primaryKeyValue();
    // Two undefined values compare equal in Qt, so records without a key must be turned away
    // before the comparison.
    if (mine.isUndefined())
        return false;
    return mine == static_cast<const ZVModel *>(other)->primaryKeyValue();
}

size_t ZVModel::hash() const {
    return qHash(textForm(primaryKeyValue()));
}

QString ZVModel::description() const {
    return QStringLiteral("<%1: %2>").arg(recordClass().name(), JSONString());
}
