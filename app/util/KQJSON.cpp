/*
 * Converts between JSON text and Qt's JSON or variant containers, and refuses a whole value when
 * part of it cannot be written faithfully. Writing first walks the tree with the isWritable
 * overloads and then serialises it compactly; the string versions go through the byte versions.
 * Failure is told by an empty result, never by an exception or partial text.
 */
#include "app/util/KQJSON.h"

#include <QJsonValue>

#include <cmath>

namespace {

// Declared ahead because arrays and objects check their items through it, while it calls back into
// them for nested ones.
bool isWritable(const QJsonValue &value);

bool isWritable(const QJsonArray &array) {
    for (const QJsonValue &item : array) {
        if (!isWritable(item))
            return false;
    }
    return true;
}

bool isWritable(const QJsonObject &object) {
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (!isWritable(it.value()))
            return false;
    }
    return true;
}

bool isWritable(const QJsonValue &value) {
    switch (value.type()) {
    case QJsonValue::Double:
        // JSON has no form for NaN or infinity, so one such number anywhere refuses the whole
        // tree.
        return std::isfinite(value.toDouble());
    case QJsonValue::Array:
        return isWritable(value.toArray());
    case QJsonValue::Object:
        return isWritable(value.toObject());
    case QJsonValue::Undefined:
        return false;
    default:
        return true;
    }
}

// QJsonValue::fromVariant turns what it cannot represent into null; for us that is an error.
bool isWritable(const QVariant &value) {
    switch (value.typeId()) {
    // An invalid variant and a null pointer count as an intended null and are let through.
    case QMetaType::UnknownType:
    case QMetaType::Nullptr:
    case QMetaType::QString:
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    case QMetaType::Double:
    case QMetaType::Float:
        return std::isfinite(value.toDouble());
    case QMetaType::QVariantMap: {
        const QVariantMap map = value.toMap();
        for (auto it = map.begin(); it != map.end(); ++it) {
            if (!isWritable(it.value()))
                return false;
        }
        return true;
    }
    case QMetaType::QVariantList: {
        const QVariantList list = value.toList();
        for (const QVariant &item : list) {
            if (!isWritable(item))
                return false;
        }
        return true;
    }
    // Variants may hold ready-made JSON, which the JSON overloads check in turn.
    case QMetaType::QJsonValue:
        return isWritable(value.toJsonValue());
    case QMetaType::QJsonObject:
        return isWritable(value.toJsonObject());
    case QMetaType::QJsonArray:
        return isWritable(value.toJsonArray());
    // Other types are refused, even some that Qt could convert, such as QStringList; callers pass
    // a QVariantList instead.
    default:
        return false;
    }
}

QString toText(const QByteArray &data) {
    // Refused data becomes a null string, not just an empty one.
    return data.isEmpty() ? QString() : QString::fromUtf8(data);
}

} // namespace

QJsonDocument kq_objectFromJSONString(const QString &text) {
    return kq_objectFromJSONData(text.toUtf8());
}

QJsonDocument kq_objectFromJSONData(const QByteArray &data) {
    QJsonParseError error;
    QJsonDocument document = QJsonDocument::fromJson(data, &error);
    // The top level must be an object or an array: [5] is accepted, while a bare 5 gives an empty
    // document, just as broken text does.
    if (error.error != QJsonParseError::NoError || !(document.isObject() || document.isArray()))
        return {};
    return document;
}

QByteArray kq_JSONData(const QJsonObject &object) {
    // An empty object still writes as {}, two bytes, so an empty result can only mean refusal.
    return isWritable(object) ? QJsonDocument(object).toJson(QJsonDocument::Compact) : QByteArray();
}

QByteArray kq_JSONData(const QJsonArray &array) {
    return isWritable(array) ? QJsonDocument(array).toJson(QJsonDocument::Compact) : QByteArray();
}

QByteArray kq_JSONData(const QVariantMap &map) {
    // The check must come before the conversion, because a null put in by Qt could no longer be
    // told from one the caller meant. The object overload then checks the converted tree again.
    return isWritable(QVariant(map)) ? kq_JSONData(QJsonObject::fromVariantMap(map)) : QByteArray();
}

QByteArray kq_JSONData(const QVariantList &list) {
    return isWritable(QVariant(list)) ? kq_JSONData(QJsonArray::fromVariantList(list)) : QByteArray();
}

QString kq_JSONString(const QJsonObject &object) {
    return toText(kq_JSONData(object));
}
QString kq_JSONString(const QJsonArray &array) {
    return toText(kq_JSONData(array));
}
QString kq_JSONString(const QVariantMap &map) {
    return toText(kq_JSONData(map));
}
QString kq_JSONString(const QVariantList &list) {
    return toText(kq_JSONData(list));
}
