#pragma once

#include "app/net/ZVPageViewModel.h"
#include "discovery/ColumnCategoryItem.h"

#include <QObject>

#include <memory>

// The sections of the columns screen, from "/api/column" (one page, cached): a reply whose "data"
// is a list replaces them all; any other reply keeps them.
class HotActViewModel : public QObject {
    Q_OBJECT
public:
    using Completion = ZVPageViewModel::Completion;

    explicit HotActViewModel(QObject *parent = nullptr);

    const QList<std::shared_ptr<ColumnCategoryItem>> &items() const { return m_items; }
    std::shared_ptr<ColumnCategoryItem> itemAt(qsizetype i) const {
        return i >= 0 && i < m_items.size() ? m_items.at(i) : nullptr;
    }

    void getHotActList(Completion completion);

private:
    QList<std::shared_ptr<ColumnCategoryItem>> m_items;
};
