#pragma once

#include "app/net/ZVError.h"
#include "usercentre/SystemMsgItem.h"

#include <QList>
#include <QObject>

#include <functional>
#include <memory>
#include <optional>

// The system messages of the signed-in user, fetched whole (no paging) and kept only in memory.
class SystemMsgViewModel : public QObject {
    Q_OBJECT
public:
    using Completion = std::function<void(const std::optional<ZVError> &error)>;

    explicit SystemMsgViewModel(QObject *parent = nullptr) : QObject(parent) {}

    const QList<std::shared_ptr<SystemMsgItem>> &items() const { return m_items; }

    // Asks for the list. A reply with a body replaces the items (records that are not objects are
    // left out); a failure keeps them. The completion runs only while the model lives.
    void reloadDataWith(Completion completion);

    // The messages of "data.system_message_list"; nothing when it is not a list.
    static QList<std::shared_ptr<SystemMsgItem>> itemsFromData(const QJsonValue &data);

private:
    QList<std::shared_ptr<SystemMsgItem>> m_items;
};
