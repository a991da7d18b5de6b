#pragma once

#include "app/net/ZVError.h"
#include "discovery/IdsCategoryItem.h"

#include <QObject>

#include <functional>
#include <memory>
#include <optional>

// The home screen's data: the sections of the last "/api/home" reply whose "data" was a list.
class HomeViewModel : public QObject {
    Q_OBJECT
public:
    using Completion = std::function<void(const std::optional<ZVError> &error)>;
    explicit HomeViewModel(QObject *parent = nullptr);

    const QList<std::shared_ptr<IdsCategoryItem>> &items() const { return m_items; }

    // Asks for the sections (cached, so a failure with an earlier answer is answered from it).
    // The completion runs exactly once, with the error or with nothing; a failure or a reply
    // without a list keeps the sections held. Nothing runs once the view model is gone.
    void getHomePage(Completion completion);

private:
    QList<std::shared_ptr<IdsCategoryItem>> m_items;
};
