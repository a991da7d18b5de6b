#pragma once

#include "platform/net/BoundedReply.h"
#include "platform/store/StoreTypes.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

class QNetworkReply;

namespace store {

class PaymentQueue;
class ProductsRequest;

struct ProductsResponse {
    QList<Product> products;
    QStringList invalidProductIdentifiers;
};

class ProductsRequestDelegate {
public:
    virtual ~ProductsRequestDelegate() = default;
    virtual void productsRequestDidReceiveResponse(ProductsRequest *request,
                                                   const ProductsResponse &response) = 0;
    virtual void requestDidFailWithError(ProductsRequest *request, const QString &error) = 0;
    virtual void requestDidFinish(ProductsRequest *) {}
};

// Asks the store which of the identifiers it sells, with their titles and prices. The delegate
// hears the response and then the finish, or the failure; a cancelled request says nothing.
class ProductsRequest : public QObject {
    Q_OBJECT
public:
    explicit ProductsRequest(const QSet<QString> &productIdentifiers, PaymentQueue *queue = nullptr,
                             QObject *parent = nullptr);
    ~ProductsRequest() override;

    void setDelegate(ProductsRequestDelegate *delegate) { m_delegate = delegate; }
    void start();
    void cancel();

private:
    void finished(net::BoundedBody body);

    QSet<QString> m_ids;
    PaymentQueue *m_queue;
    ProductsRequestDelegate *m_delegate = nullptr;
    QPointer<QNetworkReply> m_reply;
};

} // namespace store
