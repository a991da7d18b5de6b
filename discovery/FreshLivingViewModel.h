#pragma once

#include "app/net/IdsFeedItem.h"
#include "app/net/ZVPageViewModel.h"

#include <QObject>

#include <memory>
#include <optional>

// The rooms of the fresh deck, from "/api/fresh": always the first page (the offset stays 0 and
// goes as text). A reply without a list leaves the list missing, so the next showing asks again.
class FreshLivingViewModel : public QObject {
    Q_OBJECT
public:
    using Completion = ZVPageViewModel::Completion;

    explicit FreshLivingViewModel(QObject *parent = nullptr);

    // Nothing before the first reply that carried a list.
    const std::optional<QList<std::shared_ptr<IdsFeedItem>>> &dataSource() const { return m_dataSource; }
    qint64 offset() const { return m_offset; }

    void getFreshLiving(Completion completion);

private:
    std::optional<QList<std::shared_ptr<IdsFeedItem>>> m_dataSource;
    qint64 m_offset = 0;
};
