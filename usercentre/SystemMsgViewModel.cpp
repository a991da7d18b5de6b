/*
 * Fetches the system messages and turns the reply into items. The success handler swaps in the
 * parsed list before it runs the completion, so the caller can read items() there.
 */
#include "usercentre/SystemMsgViewModel.h"

#include "app/net/ZVAPIRequest.h"
#include "app/net/ZVAPIResult.h"
#include "app/net/ZVJSONMapper.h"

#include <QJsonArray>
#include <QPointer>

QList<std::shared_ptr<SystemMsgItem>> SystemMsgViewModel::itemsFromData(const QJsonValue &data) {
    QList<std::shared_ptr<SystemMsgItem>> items;
    const QJsonValue list = data.toObject().value(QStringLiteral("system_message_list"));
    // toArray() gives an empty array for a missing or wrongly typed value, so such a reply yields
    // no items.
    for (const QJsonValue &record : list.toArray())
        if (record.isObject())
            if (auto item = ZVJSONMapper::modelWithJSON<SystemMsgItem>(record))
                items.append(item);
    return items;
}

void SystemMsgViewModel::reloadDataWith(Completion completion) {
    QPointer<SystemMsgViewModel> self(this);
    auto request = ZVAPIRequest::create(std::nullopt, QStringLiteral("/system/message/getList"), 1);
    request->setSilenceLimitMs(ZVAPIRequest::kScreenContentSilenceMs);
    request->sendRequestSuccess(
        [self, completion](const std::shared_ptr<ZVAPIResult> &result) {
            if (!self)
                return;
            const QJsonObject body = result ? result->dictionary() : QJsonObject();
            // An empty body keeps the previous items yet still completes without an error; a body
            // without a usable list clears them.
            if (!body.isEmpty())
                self->m_items = itemsFromData(body.value(QStringLiteral("data")));
            if (completion)
                completion(std::nullopt);
        },
        [self, completion](const ZVError &error) {
            if (self && completion)
                completion(error);
        });
}
