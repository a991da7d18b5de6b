/*
 * Asks the store about a set of product identifiers with one GET and hands the parsed answer to a
 * delegate. start() sends the request, and finished() reads the reply, passes accepted products to
 * the payment queue and then reports. A non-null m_reply means a request is in flight: start()
 * does nothing while it is set, and cancel() clears it so that finished() stays silent.
 */
#include "platform/store/ProductsRequest.h"

#include "platform/net/BoundedReply.h"
#include "platform/store/PaymentQueue.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QUrlQuery>

namespace store {

ProductsRequest::ProductsRequest(const QSet<QString> &productIdentifiers, PaymentQueue *queue,
                                 QObject *parent)
    : QObject(parent), m_ids(productIdentifiers), m_queue(queue ? queue : &PaymentQueue::defaultQueue()) {}

ProductsRequest::~ProductsRequest() {
    cancel();
}

void ProductsRequest::start() {
    if (m_reply)
        return;
    QStringList ids(m_ids.begin(), m_ids.end());
    // A set has no fixed order, so sorting gives the same query for the same identifiers: {b, a}
    // is sent as "a,b".
    ids.sort();
    QUrl url = m_queue->storeAddress().resolved(QUrl(QStringLiteral("/store/products")));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("ids"), ids.join(QLatin1Char(',')));
    url.setQuery(query);
    QNetworkRequest request(url);
    m_reply = net::BoundedReply::send(
        m_queue->network(), request, "GET", {}, {}, this,
        [this](QNetworkReply *, net::BoundedBody body) { finished(std::move(body)); });
}

void ProductsRequest::cancel() {
    if (!m_reply)
        return;
    QNetworkReply *reply = m_reply;
    m_reply = nullptr; // the abort below finishes it: nobody is told
    reply->abort();
}

void ProductsRequest::finished(net::BoundedBody body) {
    QNetworkReply *reply = m_reply;
    if (!reply)
        return; // cancelled
    // Cleared before the delegate is called, so a callback may call start() again.
    m_reply = nullptr;
    // A body cut short counts as a failure even when the reply itself reports no error, and its
    // reason is the one described first.
    const bool answered = reply->error() == QNetworkReply::NoError && body.cut == net::ReplyCut::None;
    const QJsonDocument doc = answered ? QJsonDocument::fromJson(std::move(body).joined()) : QJsonDocument();
    if (!answered || !doc.isObject()) {
        if (m_delegate)
            m_delegate->requestDidFailWithError(
                this, body.cut != net::ReplyCut::None ? net::describe(body.cut, net::ReplyLimits().maxBytes)
                      : reply->error() != QNetworkReply::NoError ? reply->errorString()
                                                                 : QStringLiteral("无法连接到商店"));
        return;
    }
    ProductsResponse response;
    for (const QJsonValue &v : doc.object().value(QLatin1String("products")).toArray()) {
        const QJsonObject o = v.toObject();
        Product p{o.value(QLatin1String("id")).toString(), o.value(QLatin1String("title")).toString(),
                  o.value(QLatin1String("price")).toVariant().toString()};
        // Products that were not asked for are dropped here, before the queue can remember them.
        if (p.productIdentifier.isEmpty() || !m_ids.contains(p.productIdentifier))
            continue;
        m_queue->rememberProduct(p);
        response.products.append(p);
    }
    for (const QJsonValue &v : doc.object().value(QLatin1String("invalid")).toArray())
        response.invalidProductIdentifiers << v.toString();
    // The delegate may delete this request in its callback, so self is tested before m_delegate is
    // read again.
    QPointer<ProductsRequest> self(this);
    if (m_delegate)
        m_delegate->productsRequestDidReceiveResponse(this, response);
    if (self && m_delegate)
        m_delegate->requestDidFinish(this);
}

} // namespace store
