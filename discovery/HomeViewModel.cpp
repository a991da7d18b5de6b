/*
 * Posts for the home sections and holds the last list received. The list is replaced before the
 * completion runs, so a caller can read the new sections from `items` inside it.
 */
#include "discovery/HomeViewModel.h"

#include "app/net/ZVAPIRequest.h"
#include "app/net/ZVAPIResult.h"

#include <QPointer>

HomeViewModel::HomeViewModel(QObject *parent) : QObject(parent) {}

void HomeViewModel::getHomePage(Completion completion) {
    auto request = ZVAPIRequest::create(std::nullopt, QStringLiteral("/api/home"), ZVRequestMethodPOST);
    request->setEnableCache(true);
    request->setSilenceLimitMs(ZVAPIRequest::kScreenContentSilenceMs);
    // The callbacks may run after this object is destroyed; the guarded pointer is null by then.
    QPointer<HomeViewModel> self(this);
    // Shared because both callbacks need the one completion that was moved in.
    auto done = std::make_shared<Completion>(std::move(completion));
    request->sendRequestSuccess(
        [self, done](const std::shared_ptr<ZVAPIResult> &result) {
            if (!self)
                return;
            // A missing result gives a null value, which fails the array check: the old sections
            // stay and the completion still reports no error.
            const QJsonValue list =
                result ? result->dictionary().value(QStringLiteral("data")) : QJsonValue();
            if (list.isArray())
                self->m_items = ZVModel::modelListWithDictionaryList<IdsCategoryItem>(list.toArray());
            if (*done)
                (*done)(std::nullopt);
        },
        [self, done](const ZVError &error) {
            if (self && *done)
                (*done)(error);
        });
}
