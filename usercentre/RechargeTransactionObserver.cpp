#include "usercentre/RechargeTransactionObserver.h"

#include "app/net/ZVAPIResult.h"
#include "app/net/ZVHTTPAPIManager.h"
#include "app/session/UserAllItem.h"
#include "app/session/UserViewModel.h"
#include "app/util/ZVLogging.h"
#include "platform/foundation/NotificationCenter.h"

#include <QDebug>

RechargeTransactionObserver &RechargeTransactionObserver::shared() {
    static auto *observer = new RechargeTransactionObserver(store::PaymentQueue::defaultQueue());
    return *observer;
}

void RechargeTransactionObserver::start() {
    store::PaymentQueue &queue = store::PaymentQueue::defaultQueue();
    queue.setStoreAddress(ZVHTTPAPIManager::manager().baseURL()); // the store lives beside the service
    shared();
}

RechargeTransactionObserver::RechargeTransactionObserver(store::PaymentQueue &queue, QObject *parent)
    : QObject(parent), m_queue(queue) {
    m_queue.addTransactionObserver(this);
    // A purchase kept while nobody was logged in is checked once somebody is.
    NotificationCenter::defaultCenter().addObserver(this, UserViewModel::kNotification_DidLogin,
                                                    [this](const Notification &) { recheckUnfinished(); });
}

RechargeTransactionObserver::~RechargeTransactionObserver() {
    m_queue.removeTransactionObserver(this);
}

void RechargeTransactionObserver::recheckUnfinished() {
    for (const store::PaymentTransaction &t : m_queue.transactions())
        if (t.transactionState == store::TransactionState::Purchased)
            verify(t);
}

void RechargeTransactionObserver::paymentQueueUpdatedTransactions(
    store::PaymentQueue *queue, const QList<store::PaymentTransaction> &transactions) {
    for (const store::PaymentTransaction &t : transactions) {
        switch (t.transactionState) {
        case store::TransactionState::Purchasing:
            qCDebug(lcUserCentre) << "商品添加进列表";
            break;
        case store::TransactionState::Purchased:
            qCDebug(lcUserCentre) << "交易完成";
            verify(t);
            break;
        case store::TransactionState::Failed:
            qCDebug(lcUserCentre) << "交易失败";
            queue->finishTransaction(t);
            break;
        case store::TransactionState::Restored:
            qCDebug(lcUserCentre) << "已经购买过商品";
            queue->finishTransaction(t);
            break;
        case store::TransactionState::Deferred:
            break;
        }
    }
}

void RechargeTransactionObserver::verify(const store::PaymentTransaction &transaction) {
    UserViewModel &users = UserViewModel::sharedInstance();
    const auto all = users.isLogin() ? users.curUserAll() : nullptr;
    const QString me = all && all->user() ? all->user()->id() : QString();
    const QString buyer = transaction.payment.applicationUsername;
    // The service credits whoever's session sends the receipt: a purchase is checked in its
    // buyer's session only and waits through anybody else's. (One recorded before buyers
    // were has none and goes with the next session, as it always did.)
    if (me.isEmpty() || (!buyer.isEmpty() && buyer != me) ||
        m_checking.contains(transaction.transactionIdentifier))
        return; // kept for its buyer's login, or already being checked
    m_checking.insert(transaction.transactionIdentifier);
    emit verifyStarted();
    const store::PaymentTransaction sent = transaction;
    // The receipt is a purchase credential: it goes to the service and nowhere else, never to a log.
    RechargeViewModel::receiptVerify(
        m_queue.receiptData(buyer), this, [this, sent](const std::variant<QJsonObject, ZVError> &answer) {
            m_checking.remove(sent.transactionIdentifier);
            if (const ZVError *error = std::get_if<ZVError>(&answer)) {
                // Unanswered, or answered for a login that no longer holds: kept for the next try.
                const bool answered = error->domain != ZVHTTPAPIManager::kTransportErrorDomain &&
                                      error->code != ZVAPIErrorCodeSessionInvalid;
                if (answered)
                    m_queue.finishTransaction(sent);
                emit verifyFinished(RechargeViewModel::VerifyOutcome::NoData, error->localizedDescription());
                return;
            }
            const QJsonObject &body = std::get<QJsonObject>(answer);
            UserViewModel &users = UserViewModel::sharedInstance();
            const auto all = users.isLogin() ? users.curUserAll() : nullptr;
            const QString me = all && all->user() ? all->user()->id() : QString();
            const RechargeViewModel::VerifyOutcome outcome = RechargeViewModel::classify(body, me);
            if (outcome == RechargeViewModel::VerifyOutcome::Credited)
                users.localUpdateUserInfo(QJsonObject{{"user", RechargeViewModel::orderUser(body)}});
            // Paid but not yet credited: finishing it now would lose the credit, so it stays
            // for the next check (the next start or login).
            if (outcome != RechargeViewModel::VerifyOutcome::Pending)
                m_queue.finishTransaction(sent);
            emit verifyFinished(outcome, QString());
        });
}
