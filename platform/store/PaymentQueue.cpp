/*
 * Runs purchases as transactions held in memory, with files to carry them across restarts.
 * addPayment() records a transaction and asks for confirmation, buy() sends it to the store, and
 * update() saves the result and tells the observers; the transaction then stays listed until
 * finishTransaction() removes it. Receipt entries are kept apart from the transactions, and
 * receiptData() joins the two by transaction id. The lists are read and changed without a lock,
 * and disk tasks get only copies, so these methods belong on one thread.
 */
#include "platform/store/PaymentQueue.h"

#include "platform/foundation/FileUtil.h"
#include "platform/foundation/SerialQueue.h"
#include "platform/net/BoundedReply.h"
#include "platform/ui/controllers/AlertView.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSet>
#include <QStandardPaths>
#include <QTimer>
#include <QUuid>

namespace store {

namespace {

// These names are the saved format: fromJson() compares against them, so changing one makes
// existing files read that state as failed.
const char *stateName(TransactionState state) {
    switch (state) {
    case TransactionState::Purchasing:
        return "purchasing";
    case TransactionState::Purchased:
        return "purchased";
    case TransactionState::Failed:
        return "failed";
    case TransactionState::Restored:
        return "restored";
    case TransactionState::Deferred:
        return "deferred";
    }
    return "failed";
}

QByteArray readFile(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

QJsonObject PaymentTransaction::toJson() const {
    return {{"transaction_id", transactionIdentifier},
            {"product_id", payment.productIdentifier},
            {"application_username", payment.applicationUsername},
            {"state", QLatin1String(stateName(transactionState))},
            {"error", error}};
}

PaymentTransaction PaymentTransaction::fromJson(const QJsonObject &object) {
    PaymentTransaction t;
    t.transactionIdentifier = object.value(QLatin1String("transaction_id")).toString();
    t.payment.productIdentifier = object.value(QLatin1String("product_id")).toString();
    t.payment.applicationUsername = object.value(QLatin1String("application_username")).toString();
    t.error = object.value(QLatin1String("error")).toString();
    const QString state = object.value(QLatin1String("state")).toString();
    // Failed stands unless a name matches, so a missing or unknown state is not taken for a
    // purchase.
    t.transactionState = TransactionState::Failed;
    for (TransactionState s :
         {TransactionState::Purchasing, TransactionState::Purchased, TransactionState::Failed,
          TransactionState::Restored, TransactionState::Deferred})
        if (state == QLatin1String(stateName(s)))
            t.transactionState = s;
    return t;
}

PaymentQueue &PaymentQueue::defaultQueue() {
    static auto *queue = new PaymentQueue(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
                                          QStringLiteral("/store"));
    return *queue;
}

bool PaymentQueue::canMakePayments() {
    return defaultQueue().paymentsAllowed();
}

PaymentQueue::PaymentQueue(const QString &directory, QObject *parent)
    : QObject(parent), m_dir(directory), m_disk(std::make_unique<SerialQueue>(QStringLiteral("store-disk"))) {
    load();
    // The default prompt buys only on button index 1. With price "6" the text is the title, a line
    // break and "￥6"; an empty price drops the second line.
    m_confirm = [](const Product &product, std::function<void(bool)> answer) {
        const QString price = product.price.isEmpty() ? QString() : QStringLiteral("￥") + product.price;
        auto *alert = new ui::AlertView(QStringLiteral("确认购买"),
                                        product.localizedTitle +
                                            (price.isEmpty() ? QString() : QStringLiteral("\n") + price),
                                        QStringLiteral("取消"), {QStringLiteral("购买")});
        alert->setClickedHandler([answer](int index) { answer(index == 1); });
        alert->show();
    };
}

PaymentQueue::~PaymentQueue() {
    m_disk->waitUntilIdle();
}

// A transaction left purchasing when the program stopped never reached the store's answer: it
// failed. The others come back as they were.
void PaymentQueue::load() {
    // A write killed half way leaves its temporary file beside the real one.
    for (const char *name : {"/transactions.json", "/receipt.json"})
        FileUtil::removeStaleTemporaries(m_dir + QLatin1String(name));
    const QJsonArray saved =
        QJsonDocument::fromJson(readFile(m_dir + QStringLiteral("/transactions.json"))).array();
    for (const QJsonValue &v : saved) {
        PaymentTransaction t = PaymentTransaction::fromJson(v.toObject());
        // Later lookups go by id, so a record without one could not be told apart from others.
        if (t.transactionIdentifier.isEmpty())
            continue;
        if (t.transactionState == TransactionState::Purchasing) {
            // The change is in memory only. The file keeps "purchasing" until the next save(), and
            // another start before then reaches the same result.
            t.transactionState = TransactionState::Failed;
            t.error = QStringLiteral("interrupted");
        }
        m_transactions.append(t);
    }
    m_receipt = readFile(m_dir + QStringLiteral("/receipt.json"));
}

void PaymentQueue::save() {
    QJsonArray list;
    for (const PaymentTransaction &t : m_transactions)
        list.append(t.toJson());
    // The list is turned into bytes here, so the disk task does not read m_transactions while it
    // changes. Each write replaces the entire file, which makes the order of the tasks matter: the
    // newest snapshot has to be written last.
    const QByteArray bytes = QJsonDocument(list).toJson(QJsonDocument::Compact);
    const QString dir = m_dir;
    m_disk->async([dir, bytes] {
        FileUtil::ensurePrivateDir(dir);
        FileUtil::writeFileAtomically(dir + QStringLiteral("/transactions.json"), bytes);
    });
}

void PaymentQueue::addToReceipt(const QJsonObject &entry) {
    QJsonObject receipt = QJsonDocument::fromJson(m_receipt).object();
    QJsonArray entries = receipt.value(QLatin1String("transactions")).toArray();
    entries.append(entry);
    receipt.insert(QStringLiteral("transactions"), entries);
    m_receipt = QJsonDocument(receipt).toJson(QJsonDocument::Compact);
    const QByteArray bytes = m_receipt;
    const QString dir = m_dir;
    m_disk->async([dir, bytes] {
        FileUtil::ensurePrivateDir(dir);
        FileUtil::writeFileAtomically(dir + QStringLiteral("/receipt.json"), bytes);
    });
}

// Receipt entries are matched to the user through the transactions still listed. Once
// finishTransaction() has removed one, its entry stays in m_receipt but is no longer returned, so
// a caller that needs it must read the receipt before finishing. With entries a and b, both this
// user's, and b finished, only a comes back.
QByteArray PaymentQueue::receiptData(const QString &applicationUsername) const {
    QSet<QString> theirs;
    for (const PaymentTransaction &t : m_transactions)
        if (t.payment.applicationUsername == applicationUsername)
            theirs.insert(t.transactionIdentifier);
    QJsonObject receipt = QJsonDocument::fromJson(m_receipt).object();
    QJsonArray entries;
    for (const QJsonValue &entry : receipt.value(QLatin1String("transactions")).toArray())
        if (theirs.contains(entry.toObject().value(QLatin1String("transaction_id")).toString()))
            entries.append(entry);
    // No match gives empty bytes, not a receipt with an empty list.
    if (entries.isEmpty())
        return {};
    receipt.insert(QStringLiteral("transactions"), entries);
    return QJsonDocument(receipt).toJson(QJsonDocument::Compact);
}

void PaymentQueue::waitForDiskWrites() {
    m_disk->waitUntilIdle();
}

void PaymentQueue::addTransactionObserver(PaymentTransactionObserver *observer) {
    if (!observer || std::find(m_observers.begin(), m_observers.end(), observer) != m_observers.end())
        return;
    m_observers.push_back(observer);
    // The unfinished transactions go to the newcomer, as the store re-delivers them.
    QTimer::singleShot(0, this, [this, observer] {
        // The list is built when the timer fires, so what was finished in the meantime is left
        // out. Purchasing transactions are skipped because their result is still to come through
        // update().
        QList<PaymentTransaction> unfinished;
        for (const PaymentTransaction &t : m_transactions)
            if (t.transactionState != TransactionState::Purchasing)
                unfinished.append(t);
        if (!unfinished.isEmpty())
            notify(unfinished, observer);
    });
}

// Observers are held as raw pointers, so each must be removed before it is destroyed. A first
// delivery still waiting on its timer is then dropped by the membership check in notify().
void PaymentQueue::removeTransactionObserver(PaymentTransactionObserver *observer) {
    m_observers.erase(std::remove(m_observers.begin(), m_observers.end(), observer), m_observers.end());
}

void PaymentQueue::notify(const QList<PaymentTransaction> &changed, PaymentTransactionObserver *only) {
    // A callback may add or remove observers, which would break a loop over m_observers itself.
    // The copy fixes who is considered, and the lookup before each call skips those removed by an
    // earlier callback; one added meanwhile is not called in this round.
    const std::vector<PaymentTransactionObserver *> observers = m_observers; // one may leave meanwhile
    for (PaymentTransactionObserver *o : observers) {
        if ((only && o != only) || std::find(m_observers.begin(), m_observers.end(), o) == m_observers.end())
            continue;
        o->paymentQueueUpdatedTransactions(this, changed);
    }
}

void PaymentQueue::update(const PaymentTransaction &transaction) {
    for (PaymentTransaction &t : m_transactions)
        if (t.transactionIdentifier == transaction.transactionIdentifier)
            t = transaction;
    // The new state is in the list and queued for disk before an observer acts on it.
    save();
    notify({transaction});
}

void PaymentQueue::addPayment(const Payment &payment) {
    PaymentTransaction t;
    t.transactionIdentifier = QUuid::createUuid().toString(QUuid::WithoutBraces);
    t.payment = payment;
    m_transactions.append(t);
    // The transaction is recorded before the question is asked, so one interrupted at the prompt
    // is found again at the next start.
    save();
    notify({t});
    Product product = m_products.value(payment.productIdentifier);
    product.productIdentifier = payment.productIdentifier;
    // The answer may come long after this call returns: the weak pointer covers a queue destroyed
    // by then, and the id finds the transaction again even if the list has changed.
    QPointer<PaymentQueue> self(this);
    const QString id = t.transactionIdentifier;
    m_confirm(product, [self, id](bool buy) {
        if (!self)
            return;
        if (buy) {
            self->buy(id);
            return;
        }
        for (PaymentTransaction t : self->m_transactions)
            if (t.transactionIdentifier == id) {
                t.transactionState = TransactionState::Failed;
                t.error = QStringLiteral("cancelled");
                self->update(t);
            }
    });
}

void PaymentQueue::buy(const QString &transactionId) {
    auto it = std::find_if(m_transactions.begin(), m_transactions.end(), [&](const PaymentTransaction &t) {
        return t.transactionIdentifier == transactionId;
    });
    if (it == m_transactions.end())
        return;
    // The path starts with a slash, so it replaces any path in the store address: "/api/" becomes
    // "/store/purchase".
    QNetworkRequest request(m_storeAddress.resolved(QUrl(QStringLiteral("/store/purchase"))));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    const QJsonObject body{{"product_id", it->payment.productIdentifier}, {"transaction_id", transactionId}};
    const net::ReplyLimits limits;
    net::BoundedReply::send(
        m_network, request, "POST", QJsonDocument(body).toJson(QJsonDocument::Compact), limits, this,
        [this, transactionId, limits](QNetworkReply *reply, net::BoundedBody bounded) {
            const bool answered =
                reply->error() == QNetworkReply::NoError && bounded.cut == net::ReplyCut::None;
            const QJsonObject answer =
                answered ? QJsonDocument::fromJson(std::move(bounded).joined()).object() : QJsonObject();
            // The search is repeated because the list may have changed during the request. If the
            // transaction is gone, the answer is dropped, its receipt entry included.
            auto it =
                std::find_if(m_transactions.begin(), m_transactions.end(), [&](const PaymentTransaction &t) {
                    return t.transactionIdentifier == transactionId;
                });
            if (it == m_transactions.end())
                return;
            PaymentTransaction t = *it;
            const QString state = answer.value(QLatin1String("state")).toString();
            // "purchased" counts only together with an entry object for the receipt; without one
            // the transaction ends in the failure branch.
            if (answered && state == QLatin1String("purchased") &&
                answer.value(QLatin1String("entry")).isObject()) {
                // The receipt gets its entry before update() notifies, so an observer told of the
                // purchase already finds it in receiptData().
                addToReceipt(answer.value(QLatin1String("entry")).toObject());
                t.transactionState = TransactionState::Purchased;
            } else if (answered && state == QLatin1String("deferred")) {
                t.transactionState = TransactionState::Deferred;
            } else {
                t.transactionState = TransactionState::Failed;
                // The first reason that applies wins: the store's own "cancelled", then a cut
                // reply, then the network reply's error text.
                t.error = state == QLatin1String("cancelled")  ? QStringLiteral("cancelled")
                          : bounded.cut != net::ReplyCut::None ? net::describe(bounded.cut, limits.maxBytes)
                                                               : reply->errorString();
            }
            update(t);
        });
}

void PaymentQueue::finishTransaction(const PaymentTransaction &transaction) {
    const auto before = m_transactions.size();
    m_transactions.removeIf([&](const PaymentTransaction &t) {
        return t.transactionIdentifier == transaction.transactionIdentifier;
    });
    // An unknown id writes nothing. Observers are not told of a removal.
    if (m_transactions.size() != before)
        save();
}

} // namespace store
