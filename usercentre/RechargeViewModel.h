#pragma once

#include "app/net/ZVError.h"

#include <QJsonObject>
#include <QList>
#include <QObject>

#include <functional>
#include <memory>
#include <optional>
#include <variant>

class RechargeProductItem;

// The recharge packages, and the receipt check with what its answer means.
class RechargeViewModel : public QObject {
    Q_OBJECT
public:
    using Completion = std::function<void(const std::optional<ZVError> &error)>;
    // The reply's whole body, or the error.
    using VerifyCompletion = std::function<void(const std::variant<QJsonObject, ZVError> &answer)>;

    // What a receipt check's answer asks the app to do.
    enum class VerifyOutcome {
        Credited,  // status 2 for the current user: merge the balances, "支付成功"
        OtherUser, // status 2 for someone else, or without a user: nothing
        Pending,   // status 1: "已支付,Zorv牙稍后到帐"
        NotPaid,   // any other status: "支付未成功"
        NoData,    // a body without "data": nothing
    };
    static VerifyOutcome classify(const QJsonObject &body, const QString &currentUserId);
    // The order's "user" record of a credited answer.
    static QJsonObject orderUser(const QJsonObject &body);

    explicit RechargeViewModel(QObject *parent = nullptr);

    // Nothing until the first successful load. Packages without a store identifier are left out.
    const std::optional<QList<std::shared_ptr<RechargeProductItem>>> &items() const { return m_items; }
    void loadDataWith(Completion completion);
    // Sends the receipt (base64, no line breaks); no receipt: the key is left out.
    static void receiptVerify(const QByteArray &receipt, QObject *context, VerifyCompletion complete);

private:
    std::optional<QList<std::shared_ptr<RechargeProductItem>>> m_items;
};
