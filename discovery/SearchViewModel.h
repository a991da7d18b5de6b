#pragma once

#include "app/net/ZVPageViewModel.h"
#include "discovery/SearchItem.h"

#include <QObject>

#include <memory>

// One search: rooms ("/search/room") or anchors ("/search/master") matching the text as typed.
// Each page replaces the hits held before it. The access code the server expects with every
// search comes from the services configuration and never reaches a log.
class SearchViewModel : public QObject, public ZVPageViewModel {
    Q_OBJECT
public:
    explicit SearchViewModel(const QString &searchText, QObject *parent = nullptr);

    const QString &searchText() const { return m_searchText; }
    bool isMaster() const { return m_isMaster; }
    void setIsMaster(bool master) { m_isMaster = master; }
    // The block of the last reply; nothing before the first.
    const std::shared_ptr<SearchItem> &item() const { return m_item; }
    qsizetype hitCount() const { return m_item ? m_item->data().size() : 0; }
    std::shared_ptr<SearchSingleResultItem> hitAt(qsizetype i) const;

    QString path() const;
    void reset() override;
    void loadMoreDataWith(Completion completion) override;

    // The access code of the services configuration ("search"/"auth").
    static QString authCode();

private:
    void parseResultData(const QJsonObject &body);

    QString m_searchText;
    bool m_isMaster = false;
    std::shared_ptr<SearchItem> m_item;
};
