/*
 * Moves records between memory, JSON and a compact archive text, leaving field conversion to
 * ZVRecordIO and choosing the rule set for it. Plain JSON goes by the mapper rules, archives by
 * the archive rules. Reading an archive first tries a byte-level reader that accepts the writer's
 * own layout, then falls back to a full parse. Copying skips JSON and assigns values field by
 * field.
 */
#include "app/net/ZVJSONMapper.h"

#include <QJsonDocument>

namespace {
// Both ways of reading compare this number, so raising it makes archives already stored read as
// nothing.
constexpr int kArchiveVersion = 1;
const QString kClassKey = QStringLiteral("class");
const QString kVersionKey = QStringLiteral("v");
const QString kFieldsKey = QStringLiteral("fields");
} // namespace

ZVRecordPtr ZVJSONMapper::modelWithJSON(const ZVRecordClass &cls, const QJsonValue &json) {
    if (!json.isObject())
        return nullptr;
    return ZVRecordIO::build(cls, json.toObject(), ZVRecordIO::mapperRules());
}

void ZVJSONMapper::merge(ZVRecord &record, const QJsonObject &object) {
    ZVRecordIO::apply(record, object, ZVRecordIO::mapperRules());
}

QJsonObject ZVJSONMapper::toJSONObject(const ZVRecord &record) {
    return ZVRecordIO::write(record, ZVRecordIO::mapperRules());
}

// QJsonObject keeps its keys sorted, so the text comes out as class, fields, v whatever the
// insertion order; readOwnArchive() depends on that.
QByteArray ZVJSONMapper::archive(const ZVRecord &record) {
    QJsonObject root;
    root.insert(kClassKey, record.recordClass().name());
    root.insert(kVersionKey, kArchiveVersion);
    root.insert(kFieldsKey, ZVRecordIO::write(record, ZVRecordIO::archiveRules()));
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

namespace {
// An archive as archive() writes it, read from its bytes: the class tag, the fields and the
// format version in the compact writer's order. Nothing for any other text.
ZVRecordPtr readOwnArchive(const ZVRecordClass &cls, QByteArrayView bytes) {
    static const QByteArray head = QByteArrayLiteral("{\"") + kClassKey.toLatin1() + "\":\"";
    static const QByteArray middle = QByteArrayLiteral("\",\"") + kFieldsKey.toLatin1() + "\":";
    static const QByteArray tail =
        QByteArrayLiteral(",\"") + kVersionKey.toLatin1() + "\":" + QByteArray::number(kArchiveVersion) + "}";
    const QString &name = cls.name();
    // For the name ZVModel the head takes 10 bytes, the name 7 and the middle 11, so the fields
    // start at 28; with the 7-byte tail, a text under 35 bytes is refused before any slicing.
    const qsizetype fieldsAt = head.size() + name.size() + middle.size();
    if (bytes.size() < fieldsAt + tail.size() || !bytes.startsWith(head) || !bytes.endsWith(tail) ||
        QLatin1StringView(bytes.sliced(head.size(), name.size())) != name ||
        bytes.sliced(head.size() + name.size(), middle.size()) != middle)
        return nullptr;
    // A failed read can leave this record partly filled, so it is dropped and unarchive() builds a
    // new one.
    ZVRecordPtr record = cls.create();
    if (!ZVRecordIO::applyArchivedFields(*record,
                                         bytes.sliced(fieldsAt, bytes.size() - fieldsAt - tail.size())))
        return nullptr;
    return record;
}
} // namespace

ZVRecordPtr ZVJSONMapper::unarchive(const ZVRecordClass &cls, const QByteArray &bytes) {
    if (bytes.isEmpty())
        return nullptr;
    // Most archives are read straight from their text; the parsed document reads the rest
    // (older or damaged files, texts with escapes), the same way.
    if (ZVRecordPtr record = readOwnArchive(cls, bytes))
        return record;
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return nullptr;
    const QJsonObject root = doc.object();
    // A missing version reads as 0 and so fails the comparison.
    if (root.value(kClassKey).toString() != cls.name() ||
        root.value(kVersionKey).toInteger() != kArchiveVersion || !root.value(kFieldsKey).isObject())
        return nullptr;
    return ZVRecordIO::build(cls, root.value(kFieldsKey).toObject(), ZVRecordIO::archiveRules());
}

ZVRecordPtr ZVJSONMapper::copy(const ZVRecord &record) {
    const ZVRecordClass &cls = record.recordClass();
    ZVRecordPtr out = cls.create();
    // Goes through the whole table, so fields kept out of archives are copied too; a member
    // outside the table keeps what create() gave it.
    for (const ZVField &f : cls.fields()) {
        switch (f.kind) {
        case ZVFieldKind::Text:
            f.ref<QString>(*out) = f.ref<QString>(record);
            break;
        case ZVFieldKind::Int:
            f.ref<qint64>(*out) = f.ref<qint64>(record);
            break;
        case ZVFieldKind::UInt:
            f.ref<quint64>(*out) = f.ref<quint64>(record);
            break;
        case ZVFieldKind::Double:
            f.ref<double>(*out) = f.ref<double>(record);
            break;
        case ZVFieldKind::Bool:
            f.ref<bool>(*out) = f.ref<bool>(record);
            break;
        case ZVFieldKind::Json:
            f.ref<QJsonValue>(*out) = f.ref<QJsonValue>(record);
            break;
        case ZVFieldKind::Record:
            f.setRecord(*out, f.getRecord(record));
            break;
        case ZVFieldKind::RecordList:
            // The copy gets its own list around the same elements: adding to one list leaves the
            // other alone, while a change inside an element shows in both.
            f.setList(*out, f.getList(record));
            break;
        }
    }
    return out;
}
