// The in-app purchase store and the service's recharge routes. The store sells the packages of
// sandbox/data/recharge.json under their store identifiers; each purchase is signed into the
// app's receipt with a key only the stand-in holds (made at random on first use and kept in
// the state, never in the code). "/pay/iap/receiptVerify" checks the signatures and credits the
// caller once per transaction. "/sandbox/store/next" picks the next purchase's outcome.
#include "sandbox/SandboxHttp.h"
#include "sandbox/SandboxRoutes.h"
#include "sandbox/SandboxServer.h"
#include "sandbox/SandboxSessions.h"
#include "sandbox/SandboxState.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>

namespace {

const QString kSection = QStringLiteral("store");
// kNotPaid: no entry of the receipt passed the checks. kPending: at least one was met for the
// first time as pending. kCredited also answers a receipt whose transactions were all credited
// before.
enum OrderStatus { kNotPaid = 0, kPending = 1, kCredited = 2 };

QJsonArray packages() {
    return SandboxServer::sampleData(QStringLiteral("recharge"))
        .toObject()
        .value(QLatin1String("chargeProducts"))
        .toArray();
}

// An empty id never matches; otherwise it would pick up a package without a store identifier,
// which also reads as an empty string.
std::optional<QJsonObject> packageForProduct(const QString &productId) {
    for (const QJsonValue &p : packages())
        if (!productId.isEmpty() &&
            p.toObject().value(QLatin1String("itunes_product_id")).toString() == productId)
            return p.toObject();
    return std::nullopt;
}

// Reads the key from the state, or makes one when it is missing or shorter than 32 bytes.
// Replacing a key makes receipts signed with the old one fail in verify().
QByteArray signingKey(SandboxServer &server) {
    SandboxState &state = SandboxState::of(server);
    QJsonObject store = state.section(kSection);
    QByteArray key = QByteArray::fromBase64(store.value(QLatin1String("signing_key")).toString().toLatin1());
    if (key.size() < 32) {
        key.resize(32);
        QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(key.data()), 8);
        store.insert(QStringLiteral("signing_key"), QString::fromLatin1(key.toBase64()));
        state.setSection(kSection, store);
    }
    return key;
}

// HMAC-SHA256 over four fields joined as t1|p1|time|0, given as 64 hex digits. Purchase and check
// both call this, so they agree on the field order; changing it makes existing receipts invalid.
// An absent field counts as empty.
QString signature(SandboxServer &server, const QJsonObject &entry) {
    const QByteArray signedPart = (entry.value(QLatin1String("transaction_id")).toString() +
                                   QLatin1Char('|') + entry.value(QLatin1String("product_id")).toString() +
                                   QLatin1Char('|') + entry.value(QLatin1String("purchase_date")).toString() +
                                   QLatin1Char('|') + entry.value(QLatin1String("pending")).toString())
                                      .toUtf8();
    return QString::fromLatin1(
        QMessageAuthenticationCode::hash(signedPart, signingKey(server), QCryptographicHash::Sha256).toHex());
}

QStringList listOf(const QJsonObject &store, const char *key) {
    QStringList out;
    for (const QJsonValue &v : store.value(QLatin1String(key)).toArray())
        out << v.toString();
    return out;
}

// Goes through the receipt's transactions: an entry counts if its product is known and recomputing
// its signature gives the same text. Its amounts are added at most once per transaction id; the
// handled ids are kept in the store section, shared by all users, so this holds across calls.
void verify(SandboxServer &server, const SandboxRequest &req, SandboxReply reply) {
    if (!SandboxSessions::hasDeviceHeaders(req)) {
        reply.sendJson(Envelope::error(SandboxSessions::kMissingDevice, QStringLiteral("缺少设备信息")));
        return;
    }
    SandboxSessions::User *user = SandboxSessions::of(server).authenticatedUser(req);
    if (!user) {
        reply.sendJson(
            Envelope::error(SandboxSessions::kSessionInvalid, QStringLiteral("登录已失效，请重新登录")));
        return;
    }
    // Captures by reference, reply and user included, so it may only be called inside this
    // function.
    auto answer = [&](int status) {
        QJsonObject order{{"status", status}};
        if (status == kCredited) {
            // The service writes the user's id as a number here.
            QJsonObject credited = SandboxSessions::userJson(*user);
            credited.insert(QStringLiteral("id"), user->id.toLongLong());
            order.insert(QStringLiteral("user"), credited);
        }
        reply.sendJson(Envelope::ok(QJsonObject{{"order", order}}));
    };
    // A bad character empties the result instead of being skipped; then no transactions are found
    // and the answer is kNotPaid.
    const QByteArray receipt = QByteArray::fromBase64(req.param(QStringLiteral("receipt")).toLatin1(),
                                                      QByteArray::AbortOnBase64DecodingErrors);
    const QJsonArray entries =
        QJsonDocument::fromJson(receipt).object().value(QLatin1String("transactions")).toArray();
    SandboxState &state = SandboxState::of(server);
    QJsonObject store = state.section(kSection);
    QStringList credited = listOf(store, "credited");
    QStringList waited = listOf(store, "pending_seen");
    int valid = 0;
    bool pending = false;
    for (const QJsonValue &v : entries) {
        const QJsonObject entry = v.toObject();
        const QString id = entry.value(QLatin1String("transaction_id")).toString();
        const std::optional<QJsonObject> package =
            packageForProduct(entry.value(QLatin1String("product_id")).toString());
        if (id.isEmpty() || !package ||
            entry.value(QLatin1String("signature")).toString() != signature(server, entry))
            continue; // forged, or not a purchase of ours
        // Counted before the duplicate test, so sending a credited receipt again still answers
        // kCredited.
        ++valid;
        // The id is added inside the loop, so a transaction listed twice in one receipt is also
        // credited once.
        if (credited.contains(id))
            continue;
        // A purchase the store reports as pending is paid but credited on the next check.
        if (entry.value(QLatin1String("pending")).toString() == QLatin1String("1") && !waited.contains(id)) {
            // First check of t1 with pending "1": the id is noted and kPending answered. On the
            // second check waited holds it, so the entry passes on to be credited.
            waited << id;
            pending = true;
            continue;
        }
        credited << id;
        // user points at the entry the sessions keep, so this changes the stored balance. The
        // amounts come from the package table, never from the receipt.
        user->cash += package->value(QLatin1String("cash")).toInteger();
        user->coin += package->value(QLatin1String("coin")).toInteger();
    }
    store.insert(QStringLiteral("credited"), QJsonArray::fromStringList(credited));
    store.insert(QStringLiteral("pending_seen"), QJsonArray::fromStringList(waited));
    state.setSection(kSection, store);
    // One newly pending entry outweighs the rest: a receipt with t1 credited and t2 waiting
    // answers kPending without a user, and t2 is credited by the next check.
    answer(valid == 0 ? kNotPaid : pending ? kPending : kCredited);
}

} // namespace

void installStoreRoutes(SandboxServer &server) {
    SandboxHttp &http = server.http();
    http.route(QStringLiteral("/pay/iap/chargeProducts"), [](const SandboxRequest &req, SandboxReply reply) {
        if (!SandboxSessions::hasDeviceHeaders(req)) {
            reply.sendJson(Envelope::error(SandboxSessions::kMissingDevice, QStringLiteral("缺少设备信息")));
            return;
        }
        reply.sendJson(Envelope::ok(QJsonObject{{"chargeProducts", packages()}}));
    });
    http.route(
        QStringLiteral("/pay/iap/receiptVerify"),
        [&server](const SandboxRequest &req, SandboxReply reply) { verify(server, req, std::move(reply)); });

    // The store itself: plain JSON, no envelope.
    http.route(QStringLiteral("/store/products"), [](const SandboxRequest &req, SandboxReply reply) {
        // Unknown ids are reported back rather than failing the call: "known,,other" gives one
        // product and one invalid id.
        QJsonArray products, invalid;
        for (const QString &id :
             req.param(QStringLiteral("ids")).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            if (const auto package = packageForProduct(id))
                products.append(QJsonObject{
                    {"id", id},
                    {"title",
                     QStringLiteral("%1Zorv牙").arg(package->value(QLatin1String("cash")).toInteger())},
                    {"price", QString::number(package->value(QLatin1String("price")).toInteger())}});
            else
                invalid.append(id);
        }
        reply.sendJson(QJsonObject{{"products", products}, {"invalid", invalid}});
    });
    http.route(QStringLiteral("/store/purchase"), [&server](const SandboxRequest &req, SandboxReply reply) {
        const QString productId = req.param(QStringLiteral("product_id"));
        const QString transactionId = req.param(QStringLiteral("transaction_id"));
        // Tested before the set outcome is taken, so a refused purchase leaves it for the next
        // one.
        if (!packageForProduct(productId) || transactionId.isEmpty()) {
            reply.sendJson(QJsonObject{{"state", "failed"}, {"error", "unknown product"}}, 400);
            return;
        }
        SandboxState &state = SandboxState::of(server);
        QJsonObject store = state.section(kSection);
        const QString outcome = store.value(QLatin1String("next")).toString(QStringLiteral("purchased"));
        // The outcome serves one purchase, then the default "purchased" applies again.
        store.remove(QStringLiteral("next"));
        // Must be written before signature() below: that may store a new key in this section, and
        // this older copy would overwrite it, leaving the entry impossible to verify.
        state.setSection(kSection, store);
        if (outcome == QLatin1String("cancelled") || outcome == QLatin1String("deferred")) {
            reply.sendJson(QJsonObject{{"state", outcome}});
            return;
        }
        // A pending purchase still answers state "purchased" and differs only in the entry. The
        // flag is a string because signature() and verify() read it with toString(), which turns a
        // number into an empty string.
        QJsonObject entry{{"transaction_id", transactionId},
                          {"product_id", productId},
                          {"purchase_date", QDateTime::currentDateTimeUtc().toString(Qt::ISODate)},
                          {"pending", outcome == QLatin1String("pending") ? "1" : "0"}};
        entry.insert(QStringLiteral("signature"), signature(server, entry));
        reply.sendJson(QJsonObject{{"state", "purchased"}, {"entry", entry}});
    });
    http.route(
        QStringLiteral("/sandbox/store/next"), [&server](const SandboxRequest &req, SandboxReply reply) {
            const QString outcome = req.param(QStringLiteral("outcome"));
            // Checked here, since the purchase route treats any other word as a plain purchase.
            if (!QStringList{"purchased", "cancelled", "deferred", "pending"}.contains(outcome)) {
                reply.sendJson(
                    Envelope::error(SandboxSessions::kBadParameters,
                                    QStringLiteral("outcome: purchased, cancelled, deferred or pending")));
                return;
            }
            SandboxState &state = SandboxState::of(server);
            QJsonObject store = state.section(kSection);
            // Setting it again replaces an outcome not yet used; they do not queue.
            store.insert(QStringLiteral("next"), outcome);
            state.setSection(kSection, store);
            reply.sendJson(Envelope::ok());
        });
}
