#pragma once

#include "app/net/IdsFeedItem.h"
#include "discovery/ZVRecordListViewModel.h"

// The live rooms of one category, from "/api/category/<id>" ("data"/"data", the model base's
// mapping: no tags). An empty or dotted id sends nothing and fails.
class CategoryViewModel : public ZVRecordListViewModel<IdsFeedItem> {
public:
    explicit CategoryViewModel(const QString &categoryId, QObject *parent = nullptr);
    const QString &categoryId() const { return m_categoryId; }

protected:
    QString path() const override;

private:
    QString m_categoryId;
};
