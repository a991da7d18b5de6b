#pragma once

#include "platform/store/StoreTypes.h"

#include <QHash>
#include <QList>
#include <QNetworkAccessManager>
#include <QObject>
#include <QUrl>

#include <functional>
#include <memory>
#include <vector>

class SerialQueue;

namespace store {

class PaymentQueue;

// Told about every change of a transaction's state, on the main thread.
class PaymentTransactionObserver {
public:
    virtual ~PaymentTransactionObserver() = default;
    virtual void paymentQueueUpdatedTransactions(PaymentQueue *queue,
                                                 const QList<PaymentTransaction> &transactions) = 0;
};

// The in-app purchase queue over the store service at storeAddress(): a payment asks the user to
// confirm in the window, then buys from the store, which signs the purchase into the app's receipt.
// Transactions stay until finished and are kept on disk: every new observer is handed the
// unfinished ones, also after a restart, so a purchase is never lost between the store and the app.
class PaymentQueue : public QObject {
    Q_OBJECT
public:
    // Asks the user whether to buy; `answer(true)` buys.
    using ConfirmHandler = std::function<void(const Product &product, std::function<void(bool buy)> answer)>;

    // Kept in the application's data folder under "store/".
    static PaymentQueue &defaultQueue();
    static bool canMakePayments(); // of the default queue

    explicit PaymentQueue(const QString &directory, QObject *parent = nullptr);
    ~PaymentQueue() override;

    // Payments need a store to talk to, and may be switched off (a device that cannot pay).
    bool paymentsAllowed() const { return m_allowed && m_storeAddress.isValid(); }
    void setPaymentsAllowed(bool allowed) { m_allowed = allowed; }
    QUrl storeAddress() const { return m_storeAddress; }
    void setStoreAddress(const QUrl &address) { m_storeAddress = address; }

    void addTransactionObserver(PaymentTransactionObserver *observer);
    void removeTransactionObserver(PaymentTransactionObserver *observer);

    void addPayment(const Payment &payment);
    void finishTransaction(const PaymentTransaction &transaction);
    QList<PaymentTransaction> transactions() const { return m_transactions; }

    // The app's store receipt: every purchase the store signed, as JSON bytes; empty when none.
    QByteArray receiptData() const { return m_receipt; }
    // The receipt with only the purchases of unfinished transactions that account paid for (each
    // purchase is signed on its own): a check sent in that account's session can credit
    // nothing another account paid for. Empty when there are none.
    QByteArray receiptData(const QString &applicationUsername) const;

    // What products requests learnt, for the confirmation.
    void rememberProduct(const Product &product) { m_products.insert(product.productIdentifier, product); }
    // The default shows an in-window alert with the package, its price, "取消" and "购买".
    void setConfirmHandler(ConfirmHandler handler) { m_confirm = std::move(handler); }

    QNetworkAccessManager &network() { return m_network; }
    QString directory() const { return m_dir; }
    // Waits until what was written to disk is there (tests).
    void waitForDiskWrites();

private:
    void buy(const QString &transactionId);
    void update(const PaymentTransaction &transaction);
    void notify(const QList<PaymentTransaction> &changed, PaymentTransactionObserver *only = nullptr);
    void save();
    void addToReceipt(const QJsonObject &entry);
    void load();

    QString m_dir;
    QUrl m_storeAddress;
    bool m_allowed = true;
    QList<PaymentTransaction> m_transactions;
    QByteArray m_receipt;
    QHash<QString, Product> m_products;
    std::vector<PaymentTransactionObserver *> m_observers;
    ConfirmHandler m_confirm;
    QNetworkAccessManager m_network;
    std::unique_ptr<SerialQueue> m_disk;
    quint64 m_nextLocalId = 0;
};

} // namespace store
