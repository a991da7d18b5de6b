// Two users on one device: a purchase is checked, and credited, only in its buyer's session,
// whoever logs in meanwhile and across a restart; the screen records the buyer with the payment.
#include "AnchorFixture.h"

#include "app/session/UserAllItem.h"
#include "platform/store/PaymentQueue.h"
#include "sandbox/SandboxFaults.h"
#include "sandbox/SandboxHttp.h"
#include "usercentre/RechargeTransactionObserver.h"
#include "usercentre/RechargeViewModel.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>

using anchortest::AppFixture;
using Outcome = RechargeViewModel::VerifyOutcome;

namespace {

const QString kPackage = QStringLiteral("com.zorv.cash.6"); // 60 Zorv牙

class TwoBuyers : public AppFixture {
protected:
    QString me() const { return UserViewModel::sharedInstance().curUserAll()->user()->id(); }
    qint64 serverCash(const QString &userId) {
        const SandboxSessions::User *user = SandboxSessions::of(server).userById(userId);
        return user ? user->cash : -1;
    }
    void switchTo(const QString &mobile) {
        UserViewModel::sharedInstance().logout();
        logIn(mobile);
    }
    static void autoConfirm(store::PaymentQueue &queue) {
        queue.setConfirmHandler(
            [](const store::Product &, std::function<void(bool)> answer) { answer(true); });
    }
};

} // namespace

TEST_F(TwoBuyers, APurchaseIsCreditedOnlyToItsBuyerAlsoAfterARestart) {
    QTemporaryDir dir;
    logIn(SandboxSessions::kSampleMobile);
    const QString a = me();
    const qint64 aBefore = serverCash(a);
    QString b;
    qint64 bBefore = 0;
    {
        store::PaymentQueue queue(dir.path());
        queue.setStoreAddress(QUrl(server.baseUrl()));
        autoConfirm(queue);
        RechargeTransactionObserver observer(queue);
        QSignalSpy finished(&observer, &RechargeTransactionObserver::verifyFinished);

        // A buys while the check fails: the purchase waits.
        SandboxFaults::Fault fault;
        fault.path = QStringLiteral("/pay/iap/receiptVerify");
        fault.kind = SandboxFaults::Kind::Status;
        fault.status = 503;
        server.http().faults().add(fault);
        queue.addPayment(store::Payment{kPackage, a});
        ASSERT_TRUE(finished.wait(10000));
        EXPECT_EQ(finished.takeFirst().at(0).value<Outcome>(), Outcome::NoData);
        ASSERT_EQ(queue.transactions().size(), 1);
        EXPECT_EQ(queue.transactions().first().payment.applicationUsername, a);

        // B logs in on the same device: A's purchase is not checked in B's session.
        switchTo(SandboxSessions::kSampleAnchorMobile);
        b = me();
        ASSERT_NE(a, b);
        bBefore = serverCash(b);
        // B buys too: only B's purchase goes into B's check, and B gets its 60 once.
        queue.addPayment(store::Payment{kPackage, b});
        ASSERT_TRUE(finished.wait(10000));
        EXPECT_EQ(finished.takeFirst().at(0).value<Outcome>(), Outcome::Credited);
        EXPECT_EQ(serverCash(b), bBefore + 60);
        EXPECT_EQ(serverCash(a), aBefore);
        EXPECT_EQ(UserViewModel::sharedInstance().curUserAll()->user()->cash(), bBefore + 60);
        ASSERT_EQ(queue.transactions().size(), 1); // A's, still waiting
        EXPECT_EQ(queue.transactions().first().payment.applicationUsername, a);
        queue.waitForDiskWrites();
    }

    // A restart in B's session: A's purchase still waits; nothing is sent for it.
    store::PaymentQueue queue(dir.path());
    queue.setStoreAddress(QUrl(server.baseUrl()));
    ASSERT_EQ(queue.transactions().size(), 1);
    EXPECT_EQ(queue.transactions().first().payment.applicationUsername, a);
    RechargeTransactionObserver observer(queue);
    QSignalSpy finished(&observer, &RechargeTransactionObserver::verifyFinished);

    // A logs in again: A's purchase is checked and credited to A.
    switchTo(SandboxSessions::kSampleMobile);
    ASSERT_TRUE(finished.wait(10000));
    EXPECT_EQ(finished.takeFirst().at(0).value<Outcome>(), Outcome::Credited);
    EXPECT_EQ(serverCash(a), aBefore + 60);
    EXPECT_EQ(serverCash(b), bBefore + 60);
    EXPECT_EQ(UserViewModel::sharedInstance().curUserAll()->user()->cash(), aBefore + 60);
    EXPECT_TRUE(queue.transactions().isEmpty());
}

TEST_F(TwoBuyers, TheCheckSendsOnlyTheBuyersPurchasesInTheReceiptBody) {
    QTemporaryDir dir;
    store::PaymentQueue queue(dir.path());
    queue.setStoreAddress(QUrl(server.baseUrl()));
    autoConfirm(queue);
    // Two purchases by two buyers, no observer to check or finish them.
    queue.addPayment(store::Payment{kPackage, "1"});
    queue.addPayment(store::Payment{kPackage, "2"});
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const auto list = queue.transactions();
            return list.size() == 2 && list[0].transactionState == store::TransactionState::Purchased &&
                   list[1].transactionState == store::TransactionState::Purchased;
        },
        10000));
    const auto entriesOf = [](const QByteArray &receipt) {
        QStringList ids;
        for (const QJsonValue &e : QJsonDocument::fromJson(receipt).object().value("transactions").toArray())
            ids << e.toObject().value("transaction_id").toString();
        ids.sort(); // in the order the store answered
        return ids;
    };
    const auto list = queue.transactions();
    QStringList both{list[0].transactionIdentifier, list[1].transactionIdentifier};
    both.sort();
    EXPECT_EQ(entriesOf(queue.receiptData()), both);
    EXPECT_EQ(entriesOf(queue.receiptData("1")), QStringList{list[0].transactionIdentifier});
    EXPECT_EQ(entriesOf(queue.receiptData("2")), QStringList{list[1].transactionIdentifier});
    EXPECT_TRUE(queue.receiptData("3").isEmpty());
    // Each entry keeps the store's signature: the check's body is {"receipt": base64 text}.
    const QJsonObject entry = QJsonDocument::fromJson(queue.receiptData("1"))
                                  .object()
                                  .value("transactions")
                                  .toArray()
                                  .first()
                                  .toObject();
    EXPECT_FALSE(entry.value("signature").toString().isEmpty());
}
