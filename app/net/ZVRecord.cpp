/*
 * Holds the field tables and the one engine that moves values between records and JSON. A class
 * merges its own fields into its base's list and prepares byte keys and a sorted index for
 * look-ups. apply() and write() walk that table, with Rules deciding which key a field uses and
 * how values convert, and recurse for nested records. applyArchivedFields() reaches the same
 * fields from raw archive text, where the text's keys drive the look-up instead of the table.
 */
#include "app/net/ZVRecord.h"

#include "app/net/ZVConvert.h"

#include <QJsonArray>

#include <algorithm>
#include <optional>

ZVRecordClass::ZVRecordClass(QString name, std::function<ZVRecordPtr()> create, const ZVRecordClass *super,
                             std::vector<ZVField> ownFields)
    : m_name(std::move(name)), m_create(std::move(create)), m_super(super) {
    // The base's list is copied here, so the base class object must be complete before this
    // constructor runs.
    if (super)
        m_fields = super->fields();
    for (auto &f : ownFields) {
        // A subclass may restate an inherited field to change its keys.
        auto same = std::find_if(m_fields.begin(), m_fields.end(),
                                 [&](const ZVField &e) { return e.name == f.name; });
        // The restated field takes over the old position and replaces the entry whole: key changes
        // or a notArchived() on the inherited entry are lost unless stated again.
        if (same != m_fields.end())
            *same = std::move(f);
        else
            m_fields.push_back(std::move(f));
    }
    // Byte keys are made after the merge, when no modifier will change the keys any more. The
    // index holds positions rather than pointers, so it does not depend on where the vector's
    // elements live.
    for (std::size_t i = 0; i < m_fields.size(); ++i) {
        ZVField &f = m_fields[i];
        f.nameLatin1 = f.name.toLatin1();
        f.jsonKeyLatin1 = f.jsonKey.toLatin1();
        f.modelKeyLatin1 = f.modelKey.toLatin1();
        if (f.archived)
            m_archivedByKey.push_back(i);
    }
    // archivedField() searches with this same byte order; changing one without the other breaks
    // the binary search.
    std::sort(m_archivedByKey.begin(), m_archivedByKey.end(), [this](std::size_t a, std::size_t b) {
        return QByteArrayView(m_fields[a].nameLatin1) < QByteArrayView(m_fields[b].nameLatin1);
    });
}

const ZVField *ZVRecordClass::field(const QString &name) const {
    for (const auto &f : m_fields)
        if (f.name == name)
            return &f;
    return nullptr;
}

const ZVField *ZVRecordClass::archivedField(QByteArrayView key) const {
    const auto it = std::lower_bound(
        m_archivedByKey.begin(), m_archivedByKey.end(), key,
        [this](std::size_t i, QByteArrayView k) { return QByteArrayView(m_fields[i].nameLatin1) < k; });
    // The search stops at the first name not below the key, so a missing key can land on its
    // neighbour: with names a and c, looking for b stops at c.
    if (it == m_archivedByKey.end() || QByteArrayView(m_fields[*it].nameLatin1) != key)
        return nullptr;
    return &m_fields[*it];
}

// Compares class objects by address while climbing the base chain; a class counts as a kind of
// itself.
bool ZVRecordClass::isKindOf(const ZVRecordClass &other) const {
    for (const ZVRecordClass *c = this; c; c = c->superClass())
        if (c == &other)
            return true;
    return false;
}

namespace ZVRecordIO {

// The values follow the order in Rules: keys, strictNumberText, skipEmptyLists, mergeNested.
Rules modelRules() {
    return Rules{Keys::Model, true, true, false};
}
Rules mapperRules() {
    return Rules{Keys::Mapper, false, false, true};
}
Rules archiveRules() {
    return Rules{Keys::Archive, false, false, false};
}

namespace {

// A null result means the field takes no part under these rules. keyFor() makes the same choice
// for writing, so the two must change together.
QLatin1StringView latin1KeyFor(const ZVField &f, const Rules &rules) {
    switch (rules.keys) {
    case Keys::Model:
        return f.modelKey.isNull() ? QLatin1StringView() : QLatin1StringView(f.modelKeyLatin1);
    case Keys::Mapper:
        return QLatin1StringView(f.jsonKeyLatin1);
    case Keys::Archive:
        return f.archived ? QLatin1StringView(f.nameLatin1) : QLatin1StringView();
    }
    return {};
}

const QString *keyFor(const ZVField &f, const Rules &rules) {
    switch (rules.keys) {
    case Keys::Model:
        return f.modelKey.isNull() ? nullptr : &f.modelKey;
    case Keys::Mapper:
        return &f.jsonKey;
    case Keys::Archive:
        return f.archived ? &f.name : nullptr;
    }
    return nullptr;
}

void applyValue(ZVRecord &record, const ZVField &f, const QJsonValue &v, const Rules &rules) {
    // Only the model rules are strict, so archives are read with the lenient conversions too.
    const bool lenient = !rules.strictNumberText;
    switch (f.kind) {
    case ZVFieldKind::Text:
        if (v.isString())
            f.ref<QString>(record) = ZVConvert::presentText(v.toString());
        else if (auto text = ZVConvert::jsonNumberText(v))
            f.ref<QString>(record) = *text;
        break;
    // A value that gives no number leaves the field as it was instead of setting it to zero.
    case ZVFieldKind::Int:
        if (auto n = ZVConvert::jsonInteger(v, lenient))
            f.ref<qint64>(record) = *n;
        break;
    case ZVFieldKind::UInt:
        // A negative count is nonsense, not a huge one.
        if (auto n = ZVConvert::jsonInteger(v, lenient))
            f.ref<quint64>(record) = *n < 0 ? 0 : quint64(*n);
        break;
    case ZVFieldKind::Double:
        if (auto d = ZVConvert::jsonDouble(v, lenient))
            f.ref<double>(record) = *d;
        break;
    // Lenient rules read a text by its leading part; otherwise the value must convert to a number,
    // and anything but zero is true, so 2 sets the flag and 0 clears it.
    case ZVFieldKind::Bool:
        if (v.isString() && lenient)
            f.ref<bool>(record) = ZVConvert::leadingBool(v.toString());
        else if (auto d = ZVConvert::jsonDouble(v, false))
            f.ref<bool>(record) = *d != 0.0;
        break;
    case ZVFieldKind::Json:
        f.ref<QJsonValue>(record) = v;
        break;
    case ZVFieldKind::Record: {
        if (!v.isObject())
            break;
        // Updating the existing record keeps its identity, so other holders see the change and
        // fields the object lacks survive. Without one, or under the other rules, a new record
        // replaces the pointer.
        if (rules.mergeNested) {
            if (ZVRecordPtr existing = f.getRecord(record)) {
                apply(*existing, v.toObject(), rules);
                break;
            }
        }
        // The element class is fetched through a function at this late point, so a class can hold
        // records of its own type without needing its own table while that table is being built.
        f.setRecord(record, build(*f.elementClass(), v.toObject(), rules));
        break;
    }
    case ZVFieldKind::RecordList: {
        if (!v.isArray())
            break;
        const QJsonArray array = v.toArray();
        const ZVRecordClass &cls = *f.elementClass();
        ZVRecordList list;
        list.reserve(array.size());
        // Lists are replaced whole, even under mergeNested, and entries that are not objects are
        // dropped: an object followed by 5 gives a list of one.
        for (const QJsonValue &e : array)
            if (e.isObject())
                list.append(build(cls, e.toObject(), rules));
        f.setList(record, list);
        break;
    }
    }
}

// A cursor over an archive's text, for applyArchivedFields.
struct ArchiveText {
    // The cursor moves from p towards end. take() and takeWord() leave it in place on a mismatch,
    // but plainText() and number() can fail midway, after which the caller must give up on the
    // text.
    const char *p;
    const char *end;

    bool take(char c) {
        if (p == end || *p != c)
            return false;
        ++p;
        return true;
    }
    // What follows the word is not checked here: in trueX the word is taken, and the caller then
    // fails to find a comma or closing brace.
    bool takeWord(QByteArrayView word) {
        if (end - p < word.size() || QByteArrayView(p, word.size()) != word)
            return false;
        p += word.size();
        return true;
    }
    bool takeDigits() {
        const char *start = p;
        while (p != end && *p >= '0' && *p <= '9')
            ++p;
        return p != start;
    }

    // A text's bytes between its quotes when they are the text's UTF-8 as it stands (no escape,
    // no control character, valid UTF-8); nothing for any other text.
    std::optional<QByteArrayView> plainText(bool asciiOnly) {
        if (!take('"'))
            return std::nullopt;
        const char *start = p;
        bool ascii = true;
        // Bytes of a multi-byte UTF-8 character are 0x80 or above, so a quote byte here really
        // ends the text.
        for (; p != end && *p != '"'; ++p) {
            const auto b = static_cast<unsigned char>(*p);
            if (b == '\\' || b < 0x20)
                return std::nullopt;
            ascii = ascii && b < 0x80;
        }
        if (p == end)
            return std::nullopt;
        const QByteArrayView bytes(start, p - start);
        ++p;
        // Keys are asked for as ASCII because they are compared with Latin-1 names, and the two
        // encodings differ beyond ASCII. The returned view points into the archive's bytes and
        // lives no longer than they do.
        if (!ascii && (asciiOnly || !bytes.isValidUtf8()))
            return std::nullopt;
        return bytes;
    }

    // A number in JSON's own form, as Qt's parser reads it: an integer without fraction or
    // exponent that fits 64 bits, else a double; nothing for what it would refuse.
    std::optional<QJsonValue> number() {
        const char *start = p;
        take('-');
        // A leading zero stands alone: from 012 this takes the 0, and the caller then stops at the
        // 1.
        if (!take('0') && (p == end || *p < '1' || *p > '9' || !takeDigits()))
            return std::nullopt;
        bool integral = true;
        if (take('.')) {
            integral = false;
            if (!takeDigits())
                return std::nullopt;
        }
        if (take('e') || take('E')) {
            integral = false;
            if (!take('+'))
                take('-');
            if (!takeDigits())
                return std::nullopt;
        }
        const QByteArrayView text(start, p - start);
        bool ok = false;
        // An integer too big for 64 signed bits, such as 9223372036854775808, falls through to the
        // double. One beyond a double's range, such as 1e999, is refused.
        if (integral) {
            const qint64 n = text.toLongLong(&ok);
            if (ok)
                return QJsonValue(n);
        }
        const double d = text.toDouble(&ok);
        if (!ok)
            return std::nullopt;
        return QJsonValue(d);
    }
};

QJsonValue writeValue(const ZVRecord &record, const ZVField &f, const Rules &rules) {
    switch (f.kind) {
    case ZVFieldKind::Text: {
        // A null text is left out while an empty one is written, which keeps absent and empty
        // apart.
        const QString &s = f.ref<QString>(record);
        return s.isNull() ? QJsonValue(QJsonValue::Undefined) : QJsonValue(s);
    }
    case ZVFieldKind::Int:
        return QJsonValue(f.ref<qint64>(record));
    case ZVFieldKind::UInt: {
        const quint64 n = f.ref<quint64>(record);
        // Above the signed 64-bit maximum the value goes out as the nearest double, so its low
        // digits may be rounded: 18446744073709551615 becomes 18446744073709551616.
        return n <= quint64(std::numeric_limits<qint64>::max()) ? QJsonValue(qint64(n))
                                                                : QJsonValue(double(n));
    }
    case ZVFieldKind::Double:
        return QJsonValue(f.ref<double>(record));
    case ZVFieldKind::Bool:
        return QJsonValue(f.ref<bool>(record));
    case ZVFieldKind::Json:
        // A null held here is written as null, and apply() skips it on the way back.
        return f.ref<QJsonValue>(record);
    case ZVFieldKind::Record: {
        const ZVRecordPtr nested = f.getRecord(record);
        // Nested records are written under the same rules. The recursion ends only if no record
        // reaches itself through its nested records.
        return nested ? QJsonValue(write(*nested, rules)) : QJsonValue(QJsonValue::Undefined);
    }
    case ZVFieldKind::RecordList: {
        const ZVRecordList list = f.getList(record);
        // An empty list is left out, but a list holding nothing except null pointers is written as
        // an empty array.
        if (list.isEmpty())
            return QJsonValue(QJsonValue::Undefined);
        QJsonArray out;
        for (const auto &e : list)
            if (e)
                out.append(write(*e, rules));
        return out;
    }
    }
    return QJsonValue(QJsonValue::Undefined);
}

} // namespace

// The table drives the loop, so keys in the object that no field claims are ignored.
void apply(ZVRecord &record, const QJsonObject &object, const Rules &rules) {
    for (const ZVField &f : record.recordClass().fields()) {
        const QLatin1StringView key = latin1KeyFor(f, rules);
        if (key.isNull())
            continue;
        const auto it = object.constFind(key);
        if (it == object.constEnd())
            continue;
        // Texts, the common case, are read straight from the object without an
        // intermediate value.
        const QJsonValueConstRef ref = *it;
        const QJsonValue::Type type = ref.type();
        // A null cannot clear a field; it counts as a missing key.
        if (type == QJsonValue::Null || type == QJsonValue::Undefined)
            continue;
        // This must give the same result as the Text case in applyValue(), which archives and
        // number values still reach.
        if (f.kind == ZVFieldKind::Text && type == QJsonValue::String) {
            f.ref<QString>(record) = ZVConvert::presentText(ref.toString());
            continue;
        }
        const QJsonValue v = ref;
        // The test looks at the value, not the field's kind, so under the model rules an empty
        // array does not overwrite a Json field either.
        if (rules.skipEmptyLists && type == QJsonValue::Array && v.toArray().isEmpty())
            continue;
        applyValue(record, f, v, rules);
    }
}

QJsonObject write(const ZVRecord &record, const Rules &rules) {
    QJsonObject out;
    for (const ZVField &f : record.recordClass().fields()) {
        const QString *key = keyFor(f, rules);
        if (!key)
            continue;
        const QJsonValue v = writeValue(record, f, rules);
        // Inserting an undefined value into a QJsonObject removes the key, which would erase the
        // value of an earlier field sharing it.
        if (!v.isUndefined())
            out.insert(*key, v);
    }
    return out;
}

bool applyArchivedFields(ZVRecord &record, QByteArrayView object) {
    const ZVRecordClass &cls = record.recordClass();
    const Rules rules = archiveRules();
    ArchiveText in{object.begin(), object.end()};
    if (!in.take('{'))
        return false;
    // An empty object is complete only if nothing follows its brace.
    if (in.take('}'))
        return in.p == in.end;
    QByteArrayView previousKey;
    do {
        const std::optional<QByteArrayView> key = in.plainText(true);
        // Qt's writer orders the keys; any other order (or a key twice) is left to its parser,
        // which keeps a repeated key's last value.
        if (!key || (!previousKey.isNull() && !(previousKey < *key)) || !in.take(':'))
            return false;
        previousKey = *key;
        // An unknown key gives null here, yet its value is still read below so that the cursor
        // moves past it.
        const ZVField *f = cls.archivedField(*key);
        if (in.p != in.end && *in.p == '"') {
            const std::optional<QByteArrayView> text = in.plainText(false);
            if (!text)
                return false;
            // In a do-while loop, continue jumps to the condition, so the comma after this value
            // is still consumed.
            if (!f)
                continue;
            if (f->kind == ZVFieldKind::Text)
                f->ref<QString>(record) = ZVConvert::presentText(QString::fromUtf8(*text));
            else
                applyValue(record, *f, QJsonValue(QString::fromUtf8(*text)), rules);
        } else if (in.takeWord("null")) {
            continue;
        } else {
            std::optional<QJsonValue> value;
            if (in.takeWord("true"))
                value = QJsonValue(true);
            else if (in.takeWord("false"))
                value = QJsonValue(false);
            else
                value = in.number();
            // An opening brace or bracket is no number either, so archives with nested records or
            // lists end here and go to the full parser.
            if (!value)
                return false;
            if (f)
                applyValue(record, *f, *value, rules);
        }
    } while (in.take(','));
    // A trailing comma has already failed in the loop, where a key must follow; this refuses a
    // missing brace and any bytes after it.
    return in.take('}') && in.p == in.end;
}

// An object with no matching keys still yields a record, holding whatever create() set.
ZVRecordPtr build(const ZVRecordClass &cls, const QJsonObject &object, const Rules &rules) {
    ZVRecordPtr record = cls.create();
    apply(*record, object, rules);
    return record;
}

} // namespace ZVRecordIO
