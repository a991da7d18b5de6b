#pragma once

#include "app/net/ZVRecord.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

// Base of the server records built by the model base's own mapping rules: only the fields
// the class maps (ZVField::mapped), absent/null/empty-list values skipped, number texts
// parsed strictly in the C locale, nested records built fresh. Equality and hash go by the
// primary key the class names.
class ZVModel : public ZVRecord {
    ZV_RECORD(ZVModel)
public:
    ZVModel() = default;

    // The property whose value identifies a record; null when the class names none.
    virtual QString modelPrimaryKey() const { return {}; }

    static ZVRecordPtr modelFromDictionary(const ZVRecordClass &cls, const QJsonObject &object);
    template <class T> static std::shared_ptr<T> modelFromDictionary(const QJsonObject &object) {
        return std::static_pointer_cast<T>(modelFromDictionary(T::staticRecordClass(), object));
    }
    static ZVRecordList modelListWithDictionaryList(const ZVRecordClass &cls, const QJsonArray &list);
    template <class T> static QList<std::shared_ptr<T>> modelListWithDictionaryList(const QJsonArray &list) {
        QList<std::shared_ptr<T>> out;
        for (const auto &r : modelListWithDictionaryList(T::staticRecordClass(), list))
            out.append(std::static_pointer_cast<T>(r));
        return out;
    }
    static QJsonArray dictionaryListWithModelList(const ZVRecordList &models);
    // Nothing for an empty or absent text; a text that does not parse is logged.
    static ZVRecordPtr modelFromJSONString(const ZVRecordClass &cls, const QString &json);
    static ZVRecordList modelListFromJSONString(const ZVRecordClass &cls, const QString &json);
    static QString JSONStringFromModelList(const ZVRecordList &models);

    QJsonObject dataDictionary() const;
    QString JSONString() const;
    // The primary key's value; undefined when the class names no key or the value is absent.
    QJsonValue primaryKeyValue() const;

    // Same exact class and equal primary-key values; an absent key equals nothing but the
    // record itself. Classes with their own rule override this.
    virtual bool isEqual(const ZVRecord *other) const;
    size_t hash() const;
    QString description() const;
};
