#pragma once

#include "app/net/ZVPageViewModel.h"

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class AnchorItem;

// The anchors the logged-in user follows, from "/api/user/myfollow" page by page ({"offset"}; the
// reply's "data" a list of anchor records, its "offset" the next page, 0 after the last). An anchor
// sent again replaces the one with the same id at its place.
//
// A reply counts only for the reload and the login it was asked in: after a reset, clearData() or
// a change of the logged-in session, a late reply (success or failure) changes nothing and does not
// call its completion; the request that replaced it completes instead.
class FollowingViewModel : public QObject, public ZVPageViewModel {
    Q_OBJECT
public:
    explicit FollowingViewModel(QObject *parent = nullptr);

    // Nothing before the first reply and after a reset.
    const std::optional<QList<std::shared_ptr<AnchorItem>>> &items() const { return m_items; }
    qsizetype count() const { return m_items ? m_items->size() : 0; }
    // The anchor at `row`, or null for a row no longer held.
    std::shared_ptr<AnchorItem> itemAt(qsizetype row) const;

    void reset() override;
    // Drops the anchors (and any reply still on its way); the offset stays.
    void clearData();
    void loadMoreDataWith(Completion completion) override;

    // Merges one reply's body: the next offset, then the anchors of "data" when it is a list (an
    // entry that is not a record is skipped; any other "data" keeps the anchors held).
    void mergeReply(const QJsonObject &body);

    // Who is logged in now, as a reply is matched against: the user's id and login token.
    static QString currentSession();

private:
    void invalidateRequests();

    std::optional<QList<std::shared_ptr<AnchorItem>>> m_items;
    quint64 m_requestGeneration = 0; // moved by clearData as well as by reset
};
