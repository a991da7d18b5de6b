#pragma once

#include <QByteArrayView>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

// Records are reference objects held by std::shared_ptr: a change made through one holder is
// seen by every holder. Each record class declares its fields once, in one field table; the
// model base (ZVModel) and the JSON-to-model mapper (ZVJSONMapper) both build, write out,
// archive and copy records from those tables, each with its own conversion rules.
//
// Absent is not empty: an absent text is a null QString, an absent record a null pointer.

class ZVRecord;
class ZVRecordClass;
using ZVRecordPtr = std::shared_ptr<ZVRecord>;
using ZVRecordList = QList<ZVRecordPtr>;

enum class ZVFieldKind {
    Text,       // QString
    Int,        // qint64
    UInt,       // quint64
    Double,     // double
    Bool,       // bool
    Record,     // std::shared_ptr<R>
    RecordList, // QList<std::shared_ptr<R>>
    Json,       // QJsonValue, kept as it came (maps, plain lists, anything else)
};

struct ZVField {
    QString name;     // the property; also the archive key
    QString jsonKey;  // the mapper's JSON key (the name unless the class says otherwise)
    QString modelKey; // the model base's mapping key; null when the model base does not map it
    // The same keys as Latin-1 bytes: object look-ups compare them without converting.
    QByteArray jsonKeyLatin1, modelKeyLatin1, nameLatin1;
    ZVFieldKind kind = ZVFieldKind::Text;
    bool archived = true;
    const ZVRecordClass *(*elementClass)() = nullptr; // Record and RecordList

    std::function<void *(ZVRecord &)> address; // Text/Int/UInt/Double/Bool/Json: the member
    std::function<ZVRecordPtr(const ZVRecord &)> getRecord;
    std::function<void(ZVRecord &, ZVRecordPtr)> setRecord;
    std::function<ZVRecordList(const ZVRecord &)> getList;
    std::function<void(ZVRecord &, const ZVRecordList &)> setList;

    template <class T> T &ref(ZVRecord &r) const { return *static_cast<T *>(address(r)); }
    template <class T> const T &ref(const ZVRecord &r) const {
        return *static_cast<const T *>(address(const_cast<ZVRecord &>(r)));
    }

    // Table-building modifiers.
    ZVField &mapped(const QString &key = {}) {
        modelKey = key.isNull() ? name : key;
        return *this;
    }
    ZVField &json(const QString &key) {
        jsonKey = key;
        return *this;
    }
    ZVField &notArchived() {
        archived = false;
        return *this;
    }
};

// One record class: its name, how to make an empty one, and its fields (the base class's
// fields first).
class ZVRecordClass {
public:
    ZVRecordClass(QString name, std::function<ZVRecordPtr()> create, const ZVRecordClass *super,
                  std::vector<ZVField> ownFields);

    const QString &name() const { return m_name; }
    ZVRecordPtr create() const { return m_create(); }
    const ZVRecordClass *superClass() const { return m_super; }
    const std::vector<ZVField> &fields() const { return m_fields; }
    const ZVField *field(const QString &name) const;
    // The archived field stored under `key`; nothing for a key no archived field has.
    const ZVField *archivedField(QByteArrayView key) const;
    bool isKindOf(const ZVRecordClass &other) const;

private:
    QString m_name;
    std::function<ZVRecordPtr()> m_create;
    const ZVRecordClass *m_super;
    std::vector<ZVField> m_fields;
    std::vector<std::size_t> m_archivedByKey; // positions in m_fields, by archive key's bytes
};

class ZVRecord {
public:
    virtual ~ZVRecord() = default;
    virtual const ZVRecordClass &recordClass() const = 0;

protected:
    ZVRecord() = default;
    ZVRecord(const ZVRecord &) = default;
    ZVRecord &operator=(const ZVRecord &) = default;
};

namespace zv_detail {
template <class T> struct IsSharedRecord : std::false_type {};
template <class T> struct IsSharedRecord<std::shared_ptr<T>> : std::is_base_of<ZVRecord, T> {
    using Element = T;
};
template <class T> struct IsRecordList : std::false_type {};
template <class T> struct IsRecordList<QList<std::shared_ptr<T>>> : std::is_base_of<ZVRecord, T> {
    using Element = T;
};
} // namespace zv_detail

// One entry of a field table, its kind worked out from the member's type.
template <class R, class T> ZVField zvField(T R::*member, const char *name) {
    ZVField f;
    f.name = QString::fromLatin1(name);
    f.jsonKey = f.name;
    if constexpr (zv_detail::IsSharedRecord<T>::value) {
        using E = typename zv_detail::IsSharedRecord<T>::Element;
        f.kind = ZVFieldKind::Record;
        f.elementClass = [] { return &E::staticRecordClass(); };
        f.getRecord = [member](const ZVRecord &r) -> ZVRecordPtr {
            return static_cast<const R &>(r).*member;
        };
        f.setRecord = [member](ZVRecord &r, ZVRecordPtr v) {
            static_cast<R &>(r).*member = std::static_pointer_cast<E>(std::move(v));
        };
    } else if constexpr (zv_detail::IsRecordList<T>::value) {
        using E = typename zv_detail::IsRecordList<T>::Element;
        f.kind = ZVFieldKind::RecordList;
        f.elementClass = [] { return &E::staticRecordClass(); };
        f.getList = [member](const ZVRecord &r) {
            ZVRecordList out;
            for (const auto &e : static_cast<const R &>(r).*member)
                out.append(e);
            return out;
        };
        f.setList = [member](ZVRecord &r, const ZVRecordList &list) {
            T typed;
            typed.reserve(list.size());
            for (const auto &e : list)
                typed.append(std::static_pointer_cast<E>(e));
            static_cast<R &>(r).*member = std::move(typed);
        };
    } else {
        if constexpr (std::is_same_v<T, QString>)
            f.kind = ZVFieldKind::Text;
        else if constexpr (std::is_same_v<T, qint64>)
            f.kind = ZVFieldKind::Int;
        else if constexpr (std::is_same_v<T, quint64>)
            f.kind = ZVFieldKind::UInt;
        else if constexpr (std::is_same_v<T, double>)
            f.kind = ZVFieldKind::Double;
        else if constexpr (std::is_same_v<T, bool>)
            f.kind = ZVFieldKind::Bool;
        else if constexpr (std::is_same_v<T, QJsonValue>)
            f.kind = ZVFieldKind::Json;
        else
            static_assert(sizeof(T) == 0, "unsupported record field type");
        f.address = [member](ZVRecord &r) -> void * { return &(static_cast<R &>(r).*member); };
    }
    return f;
}

// Declares a record class's table accessors. The table itself is written in the .cpp with
// ZV_RECORD_CLASS.
#define ZV_RECORD(Class)                                                                                     \
public:                                                                                                      \
    static const ZVRecordClass &staticRecordClass();                                                         \
    const ZVRecordClass &recordClass() const override {                                                      \
        return staticRecordClass();                                                                          \
    }                                                                                                        \
                                                                                                             \
private:

#define ZV_RECORD_CLASS(Class, SuperClassPtr, ...)                                                           \
    const ZVRecordClass &Class::staticRecordClass() {                                                        \
        static const ZVRecordClass cls(                                                                      \
            QStringLiteral(#Class),                                                                          \
            [] { return std::static_pointer_cast<ZVRecord>(std::make_shared<Class>()); }, SuperClassPtr,     \
            std::vector<ZVField>{__VA_ARGS__});                                                              \
        return cls;                                                                                          \
    }

// A field with its accessor pair: `name()` and `setter(value)`, stored in m_name (protected, so a
// subclass can restate an inherited field in its own table).
#define ZV_FIELD(Type, name, setter)                                                                         \
public:                                                                                                      \
    const Type &name() const {                                                                               \
        return m_##name;                                                                                     \
    }                                                                                                        \
    void setter(const Type &value) {                                                                         \
        m_##name = value;                                                                                    \
    }                                                                                                        \
                                                                                                             \
protected:                                                                                                   \
    Type m_##name{};

// A field whose accessor is also a jump record's (ZVJumpItemProtocol's jump_type, jump_id, url).
#define ZV_JUMP_FIELD(Type, name, setter)                                                                    \
public:                                                                                                      \
    const Type &name() const override {                                                                      \
        return m_##name;                                                                                     \
    }                                                                                                        \
    void setter(const Type &value) {                                                                         \
        m_##name = value;                                                                                    \
    }                                                                                                        \
                                                                                                             \
protected:                                                                                                   \
    Type m_##name{};

// The builders' shared engine. Each builder picks its rules; the tables are the same.
namespace ZVRecordIO {
enum class Keys { Model, Mapper, Archive };
struct Rules {
    Keys keys = Keys::Mapper;
    bool strictNumberText = false; // unparsable number texts leave the field unset (else lenient)
    bool skipEmptyLists = false;
    bool mergeNested = false; // update an existing nested record in place
};
Rules modelRules();
Rules mapperRules();
Rules archiveRules();

// Applies the object's values to the record's fields; keys the object lacks (or holds null)
// leave their fields unchanged.
void apply(ZVRecord &record, const QJsonObject &object, const Rules &rules);
// The record's JSON form under the rules' keys; absent texts and records are left out.
QJsonObject write(const ZVRecord &record, const Rules &rules);
ZVRecordPtr build(const ZVRecordClass &cls, const QJsonObject &object, const Rules &rules);
// Applies an archive's fields object (`{"key":value,...}`) under the archive rules straight from
// its text, as Qt's compact writer leaves it: keys in ascending order, each once, values texts
// without escapes, numbers, true, false or null. Answers false, the record half-applied, for any
// other text (an escape, a nested value, a space...), which only a parsed document reads right.
bool applyArchivedFields(ZVRecord &record, QByteArrayView object);
} // namespace ZVRecordIO
