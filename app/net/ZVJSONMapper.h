#pragma once

#include "app/net/ZVRecord.h"

#include <QByteArray>
#include <QJsonObject>

// The JSON-to-model mapper: every field from the key of its own name (or the key its class
// names), lenient text-to-number readings, nested records merged in place. It also gives
// records their archive (compact JSON with a class tag and a format version) and copies
// (same field values; nested records shared, not copied).
class ZVJSONMapper {
public:
    static ZVRecordPtr modelWithJSON(const ZVRecordClass &cls, const QJsonValue &json);
    template <class T> static std::shared_ptr<T> modelWithJSON(const QJsonValue &json) {
        return std::static_pointer_cast<T>(modelWithJSON(T::staticRecordClass(), json));
    }

    // Applies the object to an existing record in place; absent keys keep their values.
    static void merge(ZVRecord &record, const QJsonObject &object);
    static QJsonObject toJSONObject(const ZVRecord &record);

    static QByteArray archive(const ZVRecord &record);
    // Nothing for bytes that are damaged, of another class or of an unknown format.
    static ZVRecordPtr unarchive(const ZVRecordClass &cls, const QByteArray &bytes);
    template <class T> static std::shared_ptr<T> unarchive(const QByteArray &bytes) {
        return std::static_pointer_cast<T>(unarchive(T::staticRecordClass(), bytes));
    }

    static ZVRecordPtr copy(const ZVRecord &record);
    template <class T> static std::shared_ptr<T> copy(const T &record) {
        return std::static_pointer_cast<T>(copy(static_cast<const ZVRecord &>(record)));
    }
};
