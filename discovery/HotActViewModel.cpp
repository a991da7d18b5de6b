/*
 * Posts for the sections of the columns screen and rebuilds the list from each reply that has one.
 */
#include "discovery/HotActViewModel.h"

#include "app/net/ZVJSONMapper.h"
#include "discovery/ZVDiscoveryRequest.h"

#include <QJsonArray>

HotActViewModel::HotActViewModel(QObject *parent) : QObject(parent) {}

void HotActViewModel::getHotActList(Completion completion) {
    ZVDiscoveryRequest::post(
        this, QStringLiteral("/api/column"), std::nullopt, true, {},
        [this](const QJsonObject &body) {
            // An empty array is still a list, so it clears the sections.
            const QJsonValue list = body.value(QStringLiteral("data"));
            if (!list.isArray())
                return;
            QList<std::shared_ptr<ColumnCategoryItem>> items;
            // Entries that are not objects are skipped, so a section's index here can differ from
            // its place in the reply.
            for (const QJsonValue &v : list.toArray())
                if (v.isObject())
                    items.append(ZVJSONMapper::modelWithJSON<ColumnCategoryItem>(v));
            m_items = items;
        },
        std::move(completion));
}
