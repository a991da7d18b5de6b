#pragma once

#include "app/net/ZVError.h"
#include "app/net/ZVModel.h"

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>

#include <memory>
#include <optional>

// Status codes with a fixed meaning in the client.
enum ZVAPIErrorCode : qint64 {
    ZVAPIErrorCodeMissing = -1000,
    ZVAPIErrorCodeSessionInvalid = 110010,
    ZVAPIErrorCodeUpgradeRequired = 179990,
};

// A decoded reply wrapped in the service's envelope: {"error", "msg", "show", "data", ...}.
class ZVAPIResult {
public:
    static const QString kErrorDomain; // "com.pavrinel.quenlark.apierror"

    // `data` is the whole decoded body; undefined when the transport failed.
    explicit ZVAPIResult(QJsonValue data = QJsonValue(QJsonValue::Undefined));

    const QJsonValue &data() const { return m_data; }
    // "error" as an integer; -1000 when there is none, or when it is neither a number nor a
    // numeric text (a reply that cannot say it succeeded did not).
    qint64 errorCode() const;
    QString errorMsg() const; // "msg", or null
    // The envelope error, made on first read and then kept; code 0 for a successful reply.
    const ZVError &error() const;

    QJsonObject dictionary() const; // the body when it is an object
    qint64 count() const;
    qint64 size() const;
    qint64 offset() const;

    ZVRecordPtr model(const ZVRecordClass &cls) const;
    ZVRecordList arrayOfModel(const ZVRecordClass &cls) const;
    ZVRecordPtr model(const ZVRecordClass &cls, const QString &keyPath) const;
    ZVRecordList arrayOfModel(const ZVRecordClass &cls, const QString &keyPath) const;
    template <class T> std::shared_ptr<T> model() const {
        return std::static_pointer_cast<T>(model(T::staticRecordClass()));
    }
    template <class T> std::shared_ptr<T> model(const QString &keyPath) const {
        return std::static_pointer_cast<T>(model(T::staticRecordClass(), keyPath));
    }
    template <class T> QList<std::shared_ptr<T>> arrayOfModel() const {
        return cast<T>(arrayOfModel(T::staticRecordClass()));
    }
    template <class T> QList<std::shared_ptr<T>> arrayOfModel(const QString &keyPath) const {
        return cast<T>(arrayOfModel(T::staticRecordClass(), keyPath));
    }

    // The archived form: "errorCode", "error", "errorMsg", "data". Reading back restores
    // "data" and "error"; nothing for damaged bytes.
    QByteArray archive() const;
    static std::shared_ptr<ZVAPIResult> unarchive(const QByteArray &bytes);

private:
    template <class T> static QList<std::shared_ptr<T>> cast(const ZVRecordList &list) {
        QList<std::shared_ptr<T>> out;
        out.reserve(list.size());
        for (const auto &r : list)
            out.append(std::static_pointer_cast<T>(r));
        return out;
    }
    QJsonValue valueAtKeyPath(const QString &keyPath) const;
    qint64 pagingValue(const QString &key) const;

    QJsonValue m_data;
    mutable std::optional<ZVError> m_error;
};
