#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

// JSON conversions between text or bytes and objects or arrays.
//
// Reading gives a null document when the input is not a JSON object or array (a bare number or
// text at the top level does not count). Writing is compact; a value that JSON cannot hold
// (a number that is not finite, or in the QVariant forms any type other than maps, lists,
// texts, numbers, booleans and null) gives no bytes (empty) and no text (null).

QJsonDocument kq_objectFromJSONString(const QString &text);
QJsonDocument kq_objectFromJSONData(const QByteArray &data);

QByteArray kq_JSONData(const QJsonObject &object);
QByteArray kq_JSONData(const QJsonArray &array);
QByteArray kq_JSONData(const QVariantMap &map);
QByteArray kq_JSONData(const QVariantList &list);

QString kq_JSONString(const QJsonObject &object);
QString kq_JSONString(const QJsonArray &array);
QString kq_JSONString(const QVariantMap &map);
QString kq_JSONString(const QVariantList &list);
