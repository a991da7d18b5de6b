#pragma once

#include "platform/store/PaymentQueue.h"
#include "usercentre/RechargeViewModel.h"

#include <QObject>
#include <QSet>

// The app's one observer of the payment queue, for the life of the process: it checks every
// purchased transaction's receipt with the service, merges the credited balances into the stored
// login, and finishes a transaction only once the service has answered it. A transaction whose
// check could not reach the service (or that waits for a login) stays unfinished, and the queue
// hands it over again at the next start. Screens only show what it reports.
class RechargeTransactionObserver : public QObject, public store::PaymentTransactionObserver {
    Q_OBJECT
public:
    static RechargeTransactionObserver &shared();
    // Registers with the default payment queue, whose store is the service's own host. Once.
    static void start();

    explicit RechargeTransactionObserver(store::PaymentQueue &queue, QObject *parent = nullptr);
    ~RechargeTransactionObserver() override;

    void paymentQueueUpdatedTransactions(store::PaymentQueue *queue,
                                         const QList<store::PaymentTransaction> &transactions) override;
    int checksRunning() const { return int(m_checking.size()); }

signals:
    void verifyStarted();
    // After each check: the outcome, or the error's description when the check failed.
    void verifyFinished(RechargeViewModel::VerifyOutcome outcome, const QString &error);

private:
    void verify(const store::PaymentTransaction &transaction);
    void recheckUnfinished();

    store::PaymentQueue &m_queue;
    QSet<QString> m_checking; // transaction ids whose check runs
};
