#pragma once

#include "app/net/ZVError.h"
#include "usercentre/ZVAccountBindModel.h"

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

// The account's sign-in methods, shaped into at most two sections: the phone (and its password
// row), then the outside accounts whose apps are installed. It fetches the list (cached per user,
// so the last list shows offline and never another user's) and sends new outside-account bindings.
class AccountBindViewModel : public QObject {
    Q_OBJECT
public:
    using Completion = std::function<void(const std::optional<ZVError> &error)>;
    using Rows = QList<std::shared_ptr<ZVAccountBindModel>>;
    static inline const QString kErrorDomain = QStringLiteral("GetBindingListError");
    static constexpr qint64 kErrorNoData = -1024;

    explicit AccountBindViewModel(QObject *parent = nullptr);

    const QList<Rows> &dataSource() const { return m_dataSource; }

    void getBindingList(Completion completion);
    void thirdBindSocialWithParams(const QVariantMap &params, Completion completion);
    // Takes a reply's data {"bind_list": [...]}; the installed checks say which outside rows stay.
    void handleResponsedData(const QJsonObject &data);

    // The response cache's key for a user's list.
    static QString cacheKeyForUser(const QString &userId);

private:
    QList<Rows> m_dataSource;
};
