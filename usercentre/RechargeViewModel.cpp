/*
 * Loads the recharge packages, sends purchase receipts and sorts a receipt's answer into an
 * outcome. loadDataWith keeps its list in m_items, while receiptVerify, classify and orderUser are
 * static and use no instance state. RechargeTransactionObserver runs that second path: it sends
 * the receipt, passes the reply body to classify, and reads orderUser only when the outcome is
 * Credited.
 */
#include "usercentre/RechargeViewModel.h"

#include "app/net/ZVAPIRequest.h"
#include "app/net/ZVConvert.h"
#include "app/net/ZVJSONMapper.h"
#include "usercentre/RechargeProductItem.h"

#include <QJsonArray>
#include <QPointer>

RechargeViewModel::RechargeViewModel(QObject *parent) : QObject(parent) {}

void RechargeViewModel::loadDataWith(Completion completion) {
    QPointer<RechargeViewModel> self(this);
    auto request =
        ZVAPIRequest::create(std::nullopt, QStringLiteral("/pay/iap/chargeProducts"), ZVRequestMethodGET);
    request->setSilenceLimitMs(ZVAPIRequest::kScreenContentSilenceMs);
    request->sendRequestSuccess(
        [self, completion](const std::shared_ptr<ZVAPIResult> &result) {
            // The reply may arrive after the model is gone; then nothing is stored and the
            // completion is not called.
            if (!self)
                return;
            // Qt's toObject() and toArray() give empty results for a missing or mistyped value, so
            // a reply without the list is stored as an empty list, not as an unloaded one.
            const QJsonArray list = result->dictionary()
                                        .value(QLatin1String("data"))
                                        .toObject()
                                        .value(QLatin1String("chargeProducts"))
                                        .toArray();
            QList<std::shared_ptr<RechargeProductItem>> items;
            for (const QJsonValue &v : list) {
                if (!v.isObject())
                    continue;
                auto item = ZVJSONMapper::modelWithJSON<RechargeProductItem>(v);
                // A package the store cannot sell is not offered.
                if (item && !item->itunes_product_id().isEmpty())
                    items.append(item);
            }
            // Stored before the completion runs, so the caller can read items() there. A failed
            // load leaves the former list in place.
            self->m_items = items;
            if (completion)
                completion(std::nullopt);
        },
        [self, completion](const ZVError &error) {
            if (self && completion)
                completion(error);
        });
}

void RechargeViewModel::receiptVerify(const QByteArray &receipt, QObject *context,
                                      VerifyCompletion complete) {
    QVariantMap params;
    if (!receipt.isEmpty())
        params.insert(QStringLiteral("receipt"), QString::fromLatin1(receipt.toBase64()));
    // Once the context is destroyed, or if it was null from the start, complete is not called.
    QPointer<QObject> owner(context);
    ZVAPIRequest::create(params, QStringLiteral("/pay/iap/receiptVerify"), ZVRequestMethodPOST)
        ->sendRequestSuccess(
            [owner, complete](const std::shared_ptr<ZVAPIResult> &result) {
                if (owner && complete)
                    complete(result->dictionary());
            },
            [owner, complete](const ZVError &error) {
                if (owner && complete)
                    complete(error);
            });
}

QJsonObject RechargeViewModel::orderUser(const QJsonObject &body) {
    return body.value(QLatin1String("data"))
        .toObject()
        .value(QLatin1String("order"))
        .toObject()
        .value(QLatin1String("user"))
        .toObject();
}

RechargeViewModel::VerifyOutcome RechargeViewModel::classify(const QJsonObject &body,
                                                             const QString &currentUserId) {
    if (!body.contains(QLatin1String("data")))
        return VerifyOutcome::NoData;
    const QJsonObject order =
        body.value(QLatin1String("data")).toObject().value(QLatin1String("order")).toObject();
    const qint64 status = ZVConvert::jsonInteger(order.value(QLatin1String("status")), true).value_or(0);
    // Status is settled before the user is looked at, so status 1 gives Pending whoever the order
    // belongs to. Of the outcomes here, it is the one whose transaction the observer leaves
    // unfinished.
    if (status == 1)
        return VerifyOutcome::Pending;
    if (status != 2)
        return VerifyOutcome::NotPaid;
    // The id may come as a number or as text; compared as decimal text.
    const QJsonValue id = order.value(QLatin1String("user")).toObject().value(QLatin1String("id"));
    const std::optional<QString> text = ZVConvert::jsonIdText(id);
    // With status 2, order user id 7 and current id 7 give Credited; id 8, no id, or nobody logged
    // in gives OtherUser.
    if (!text || text->isEmpty() || currentUserId.isEmpty() || *text != currentUserId)
        return VerifyOutcome::OtherUser;
    return VerifyOutcome::Credited;
}
