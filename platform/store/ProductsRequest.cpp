#include "platform/store/ProductsRequest.h"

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
    ids.sort();
    QUrl url = m_queue->storeAddress().resolved(QUrl(QStringLiteral("/store/products")));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("ids"), ids.join(QLatin1Char(',')));
    url.setQuery(query);
    QNetworkRequest request(url);
    request.setTransferTimeout(30000);
    m_reply = m_queue->network().get(request);
    connect(m_reply, &QNetworkReply::finished, this, &ProductsRequest::finished);
}

void ProductsRequest::cancel() {
    if (!m_reply)
        return;
    m_reply->disconnect(this);
    m_reply->abort();
    m_reply->deleteLater();
    m_reply = nullptr;
}

void ProductsRequest::finished() {
    QNetworkReply *reply = m_reply;
    m_reply = nullptr;
    reply->deleteLater();
    const QJsonDocument doc = QJsonDocument::fromJson(reply->readAll());
    if (reply->error() != QNetworkReply::NoError || !doc.isObject()) {
        if (m_delegate)
            m_delegate->requestDidFailWithError(this, reply->error() != QNetworkReply::NoError
                                                          ? reply->errorString()
                                                          : QStringLiteral("无法连接到商店"));
        return;
    }
    ProductsResponse response;
    for (const QJsonValue &v : doc.object().value(QLatin1String("products")).toArray()) {
        const QJsonObject o = v.toObject();
        Product p{o.value(QLatin1String("id")).toString(), o.value(QLatin1String("title")).toString(),
                  o.value(QLatin1String("price")).toVariant().toString()};
        if (p.productIdentifier.isEmpty() || !m_ids.contains(p.productIdentifier))
            continue;
        m_queue->rememberProduct(p);
        response.products.append(p);
    }
    for (const QJsonValue &v : doc.object().value(QLatin1String("invalid")).toArray())
        response.invalidProductIdentifiers << v.toString();
    QPointer<ProductsRequest> self(this);
    if (m_delegate)
        m_delegate->productsRequestDidReceiveResponse(this, response);
    if (self && m_delegate)
        m_delegate->requestDidFinish(this);
}

} // namespace store
