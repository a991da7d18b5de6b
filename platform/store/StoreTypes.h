#pragma once

#include <QJsonObject>
#include <QString>

namespace store {

// A product the store sells, as a products request reports it.
struct Product {
    QString productIdentifier;
    QString localizedTitle;
    QString price; // the price as the store shows it, for example "6"
};

// A request to buy one product.
struct Payment {
    QString productIdentifier;
    // The app's own name for the account that pays (its user id); the purchase is credited to
    // that account only. Empty for purchases recorded before buyers were.
    QString applicationUsername;
};

enum class TransactionState {
    Purchasing = 0,
    Purchased = 1,
    Failed = 2,
    Restored = 3,
    Deferred = 4,
};

// One payment's way through the store. A transaction stays in the queue (and on disk) until the
// app finishes it.
struct PaymentTransaction {
    QString transactionIdentifier;
    Payment payment;
    TransactionState transactionState = TransactionState::Purchasing;
    QString error; // why a failed transaction failed ("cancelled" when the user said no)

    QJsonObject toJson() const;
    static PaymentTransaction fromJson(const QJsonObject &object);
};

} // namespace store
