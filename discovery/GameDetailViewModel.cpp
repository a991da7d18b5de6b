/*
 * Loads one game page by page and gathers the rooms of its pages in a single record. Each load
 * asks for the current offset, and `parse` stores the next one from the reply, so pages must be
 * loaded one after another.
 */
#include "discovery/GameDetailViewModel.h"

#include "app/net/ZVConvert.h"
#include "app/net/ZVJSONMapper.h"
#include "discovery/ZVDiscoveryRequest.h"

GameDetailViewModel::GameDetailViewModel(const QString &gameId, QObject *parent)
    : QObject(parent), m_gameId(gameId) {}

// Without a record `roomCount` is 0, so the range check also keeps `m_item` from being read while
// null.
std::shared_ptr<IdsFeedItem> GameDetailViewModel::roomAt(qsizetype i) const {
    return i >= 0 && i < roomCount() ? m_item->data().at(i) : nullptr;
}

void GameDetailViewModel::reset() {
    ZVPageViewModel::reset();
    m_item.reset();
}

void GameDetailViewModel::loadMoreDataWith(Completion completion) {
    // Taken at sending so that the check can compare it with the generation at the reply; read
    // inside the check, it would always match itself.
    const quint64 sent = generation();
    ZVDiscoveryRequest::post(
        this, ZVDiscoveryRequest::pathWithId(QStringLiteral("/api/game"), m_gameId),
        QVariantMap{{QStringLiteral("offset"), offset()}}, false,
        [this, sent] { return isCurrentGeneration(sent); }, [this](const QJsonObject &body) { parse(body); },
        std::move(completion));
}

void GameDetailViewModel::parse(const QJsonObject &body) {
    const QJsonValue data = body.value(QStringLiteral("data"));
    if (data.isObject()) {
        auto page = ZVJSONMapper::modelWithJSON<GameItem>(data);
        // With 20 rooms held, a second page of 10 makes 30, new ones last; rooms that occur in
        // both pages are kept twice.
        if (!m_item)
            m_item = page;
        else if (page)
            m_item->setData(m_item->data() + page->data());
    }
    // Runs even when `data` was no object; a missing offset becomes 0.
    setOffset(ZVConvert::jsonInteger(body.value(QStringLiteral("offset")), true).value_or(0));
}
