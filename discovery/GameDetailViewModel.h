#pragma once

#include "app/net/ZVPageViewModel.h"
#include "discovery/GameItem.h"

#include <QObject>

#include <memory>

// One game as the server describes it, from "/api/game/<id>" (the JSON-to-model mapper): the
// first page's record, and the rooms of later pages added to its rooms (its other fields stay
// as the first page gave them). An empty or dotted id sends nothing and fails.
class GameDetailViewModel : public QObject, public ZVPageViewModel {
    Q_OBJECT
public:
    explicit GameDetailViewModel(const QString &gameId, QObject *parent = nullptr);

    const QString &gameId() const { return m_gameId; }
    // Nothing before the first page and after each reset.
    const std::shared_ptr<GameItem> &item() const { return m_item; }
    qsizetype roomCount() const { return m_item ? m_item->data().size() : 0; }
    std::shared_ptr<IdsFeedItem> roomAt(qsizetype i) const;

    void reset() override;
    void loadMoreDataWith(Completion completion) override;

private:
    void parse(const QJsonObject &body);

    QString m_gameId;
    std::shared_ptr<GameItem> m_item;
};
