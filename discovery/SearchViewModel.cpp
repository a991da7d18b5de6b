/*
 * Asks the server for one page of rooms or anchors and keeps it as the current item. Path and
 * block name both follow m_isMaster, which must not change between sending and parsing. Each reply
 * replaces the page and stores the offset that the next request sends.
 */
#include "discovery/SearchViewModel.h"

#include "app/AppDelegateConfig.h"
#include "app/net/ZVConvert.h"
#include "app/net/ZVJSONMapper.h"
#include "discovery/ZVDiscoveryRequest.h"

SearchViewModel::SearchViewModel(const QString &searchText, QObject *parent)
    : QObject(parent), m_searchText(searchText) {}

std::shared_ptr<SearchSingleResultItem> SearchViewModel::hitAt(qsizetype i) const {
    return i >= 0 && i < hitCount() ? m_item->data().at(i) : nullptr;
}

// The configuration is loaded on the first call only; later calls reuse the value.
QString SearchViewModel::authCode() {
    static const QString code = AppDelegateConfig::load().searchAuth;
    return code;
}

QString SearchViewModel::path() const {
    return m_isMaster ? QStringLiteral("/search/master") : QStringLiteral("/search/room");
}

void SearchViewModel::reset() {
    ZVPageViewModel::reset();
    m_item.reset();
}

void SearchViewModel::loadMoreDataWith(Completion completion) {
    // Read at sending time, so the check compares the reply's own generation with the current one.
    const quint64 sent = generation();
    const QVariantMap params{{QStringLiteral("offset"), offset()},
                             {QStringLiteral("_auth"), authCode()},
                             {QStringLiteral("keywords"), m_searchText}};
    ZVDiscoveryRequest::post(
        this, path(), params, false, [this, sent] { return isCurrentGeneration(sent); },
        [this](const QJsonObject &body) { parseResultData(body); }, std::move(completion));
}

void SearchViewModel::parseResultData(const QJsonObject &body) {
    const QString block = m_isMaster ? QStringLiteral("master_block") : QStringLiteral("room_block");
    const QJsonValue value = body.value(QStringLiteral("data")).toObject().value(block);
    // A missing or non-object block, or missing "data", gives a null item, and a missing offset
    // becomes 0.
    m_item = value.isObject() ? ZVJSONMapper::modelWithJSON<SearchItem>(value) : nullptr;
    setOffset(ZVConvert::jsonInteger(body.value(QStringLiteral("offset")), true).value_or(0));
}
