/*
 * Pages through a server list by offset and gathers the replies into one ordered list.
 * loadMoreDataWith() notes the request generation and the login at the moment of sending; a reply
 * reaches mergeReply() when both still match. reset() and clearData() move the generation on,
 * which is how replies still in flight lose their effect.
 */
#include "usercentre/FollowingViewModel.h"

#include "app/net/ZVAPIRequest.h"
#include "app/net/ZVAPIResult.h"
#include "app/net/ZVConvert.h"
#include "app/net/ZVJSONMapper.h"
#include "app/session/AnchorItem.h"
#include "app/session/TokenItem.h"
#include "app/session/UserAllItem.h"
#include "app/session/UserViewModel.h"
#include "app/util/NSMutableArray+Util.h"

#include <QJsonArray>
#include <QPointer>

FollowingViewModel::FollowingViewModel(QObject *parent) : QObject(parent) {}

std::shared_ptr<AnchorItem> FollowingViewModel::itemAt(qsizetype row) const {
    return m_items && row >= 0 && row < m_items->size() ? m_items->at(row) : nullptr;
}

void FollowingViewModel::reset() {
    ZVPageViewModel::reset();
    invalidateRequests();
    m_items.reset();
}

void FollowingViewModel::clearData() {
    invalidateRequests();
    m_items.reset();
}

// A request already sent is left running; its captured number just stops matching.
void FollowingViewModel::invalidateRequests() {
    ++m_requestGeneration;
}

// User id "42" with token "abc" gives "42", a line break, then "abc". The break keeps id and token
// apart, so "1" with "23" differs from "12" with "3". Without a user the key is empty.
QString FollowingViewModel::currentSession() {
    const std::shared_ptr<UserAllItem> all = UserViewModel::sharedInstance().curUserAll();
    if (!all || !all->user())
        return {};
    const QString token = all->token() ? all->token()->id() : QString();
    return all->user()->id() + QLatin1Char('\n') + token;
}

void FollowingViewModel::loadMoreDataWith(Completion completion) {
    auto request = ZVAPIRequest::create(QVariantMap{{QStringLiteral("offset"), offset()}},
                                        QStringLiteral("/api/user/myfollow"), ZVRequestMethodPOST);
    request->setSilenceLimitMs(ZVAPIRequest::kScreenContentSilenceMs);
    // The reply may outlive the view model, so the lambda checks this guarded pointer before it
    // reads a member.
    QPointer<FollowingViewModel> self(this);
    const quint64 sent = m_requestGeneration;
    const QString session = currentSession();
    // Whether the reply still belongs to the list on screen.
    auto current = [self, sent, session] {
        return self && self->m_requestGeneration == sent && currentSession() == session;
    };
    request->sendRequestSuccess(
        [self, current, completion](const std::shared_ptr<ZVAPIResult> &result) {
            if (!current())
                return;
            // A success without a result still completes without error, leaving list and offset as
            // they were.
            if (result)
                self->mergeReply(result->dictionary());
            if (completion)
                completion(std::nullopt);
        },
        [current, completion](const ZVError &error) {
            if (current() && completion)
                completion(error);
        });
}

void FollowingViewModel::mergeReply(const QJsonObject &body) {
    // A missing offset becomes 0, and so does a negative one such as -5.
    setOffset(
        std::max<qint64>(0, ZVConvert::jsonInteger(body.value(QStringLiteral("offset")), true).value_or(0)));
    const QJsonValue data = body.value(QStringLiteral("data"));
    if (!data.isArray())
        return;
    QList<std::shared_ptr<AnchorItem>> page;
    for (const QJsonValue &entry : data.toArray()) {
        if (!entry.isObject())
            continue;
        if (auto anchor = ZVJSONMapper::modelWithJSON<AnchorItem>(entry))
            page.append(std::move(anchor));
    }
    // A "data" array without usable records still creates the list, so an empty answer differs
    // from no answer yet.
    if (!m_items)
        m_items.emplace();
    NSMutableArrayUtil::zv_addUniqueObjectsFromArray(
        *m_items, page, [](const std::shared_ptr<AnchorItem> &a, const std::shared_ptr<AnchorItem> &b) {
            return a->isEqual(b.get());
        });
}
