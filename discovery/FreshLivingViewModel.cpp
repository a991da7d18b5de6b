/*
 * Posts for the fresh rooms and swaps in the new list as a whole when the reply carries one.
 */
#include "discovery/FreshLivingViewModel.h"

#include "discovery/ZVDiscoveryRequest.h"

#include <QJsonArray>

FreshLivingViewModel::FreshLivingViewModel(QObject *parent) : QObject(parent) {}

void FreshLivingViewModel::getFreshLiving(Completion completion) {
    ZVDiscoveryRequest::post(
        this, QStringLiteral("/api/fresh"),
        QVariantMap{{QStringLiteral("offset"), QString::number(m_offset)}}, false, {},
        [this](const QJsonObject &body) {
            // The list is nested as `data.data`. A missing or mistyped level reads as an empty
            // object or an undefined value, so it fails the array check and the list held stays.
            const QJsonValue list =
                body.value(QStringLiteral("data")).toObject().value(QStringLiteral("data"));
            if (list.isArray())
                m_dataSource = ZVModel::modelListWithDictionaryList<IdsFeedItem>(list.toArray());
        },
        std::move(completion));
}
