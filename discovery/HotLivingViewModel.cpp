/*
 * Fetches the hot list page by page and folds the replies into one held section. loadMoreDataWith
 * sends the current offset, and parseResultData stores or merges the rooms and records the offset
 * for the following call. The offset and generation taken at send time travel with the request, so
 * a reply is judged by what was asked and not by the state it finds. A separate process-wide time
 * stamp limits how often hot lists refresh on appearing.
 */
#include "discovery/HotLivingViewModel.h"

#include "app/net/ZVAPIRequest.h"
#include "app/net/ZVAPIResult.h"
#include "app/net/ZVConvert.h"
#include "app/net/ZVJSONMapper.h"
#include "app/util/NSMutableArray+Util.h"
#include "platform/foundation/Clock.h"

#include <QPointer>

namespace {
double g_lastThrottledRefresh = 0; // wall seconds; shared by every hot list of the process
} // namespace

HotLivingViewModel::HotLivingViewModel(QObject *parent) : QObject(parent) {}

void HotLivingViewModel::reset() {
    ZVPageViewModel::reset();
    // With no section held, the next accepted page is taken over as it is instead of being merged.
    m_item.reset();
}

void HotLivingViewModel::loadMoreDataWith(Completion completion) {
    const qint64 sentOffset = offset();
    auto request = ZVAPIRequest::create(QVariantMap{{QStringLiteral("offset"), sentOffset}},
                                        QStringLiteral("/api/hotwar"), ZVRequestMethodPOST);
    request->setEnableCache(sentOffset == 0);
    request->setSilenceLimitMs(ZVAPIRequest::kScreenContentSilenceMs);
    QPointer<HotLivingViewModel> self(this);
    const quint64 sentGeneration = generation();
    // Both handlers need the completion, so they share one copy; moving it into one lambda would
    // leave the other without it.
    auto done = std::make_shared<Completion>(std::move(completion));
    request->sendRequestSuccess(
        [self, done, sentOffset, sentGeneration](const std::shared_ptr<ZVAPIResult> &result) {
            if (!self)
                return;
            if (result && self->isCurrentGeneration(sentGeneration))
                self->parseResultData(result->dictionary(), sentOffset);
            if (*done)
                (*done)(std::nullopt);
        },
        [self, done](const ZVError &error) {
            if (self && *done)
                (*done)(error);
        });
}

void HotLivingViewModel::parseResultData(const QJsonObject &body, qint64 sentOffset) {
    const QJsonValue section = body.value(QStringLiteral("data"));
    // A reply of another shape keeps the rooms held and ends paging.
    const qint64 next = section.isObject()
                            ? ZVConvert::jsonInteger(body.value(QStringLiteral("offset")), true).value_or(0)
                            : 0;
    if (section.isObject()) {
        auto page = ZVJSONMapper::modelWithJSON<IdsCategoryItem>(section);
        if (!m_item) {
            m_item = page;
        } else if (sentOffset != 0) {
            QList<std::shared_ptr<IdsFeedItem>> rows = m_item->data();
            NSMutableArrayUtil::zv_addUniqueObjectsFromArray(
                rows, page->data(),
                [](const std::shared_ptr<IdsFeedItem> &a, const std::shared_ptr<IdsFeedItem> &b) {
                    return isSameRoom(*a, *b);
                });
            m_item->setData(rows);
        } else {
            m_item->setData(page->data());
        }
    }
    // A reply offset of 20 makes the next call ask for 20 and append its rooms; a missing, zero or
    // negative one stores 0.
    setOffset(next > 0 ? next : 0);
}

bool HotLivingViewModel::isSameRoom(const IdsFeedItem &a, const IdsFeedItem &b) {
    // One jump id is enough to decide: "7" against an empty one is a different room even when the
    // account ids match.
    if (!a.jump_id().isEmpty() || !b.jump_id().isEmpty())
        return a.jump_id() == b.jump_id();
    // The records' own equality by column or account id, but an empty id says nothing: every hot
    // room comes with an empty column id.
    const auto same = [](const QString &x, const QString &y) { return !x.isEmpty() && x == y; };
    return same(a.column_id(), b.column_id()) || same(a.acc_id(), b.acc_id());
}

bool HotLivingViewModel::takeThrottledRefresh() {
    const double now = Clock::now();
    // With the stamp at 1000, a call at 1299 is refused and leaves the stamp alone, while one at
    // 1300 passes and moves it.
    if (now - g_lastThrottledRefresh < kRefreshInterval)
        return false;
    g_lastThrottledRefresh = now;
    return true;
}

void HotLivingViewModel::resetThrottleForTesting() {
    g_lastThrottledRefresh = 0;
}
