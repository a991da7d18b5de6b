#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

// The service's mobile web site and the rule of which pages get the identifying headers.
namespace ZVWebPages {

// The mobile site's address: the API host serves the pages too.
QString mobileWebAddress();
// Where the browser goes when it is given no address.
QString webHomePage();
// "<mobile site>/<page>", e.g. pageAddress("about").
QString pageAddress(const QString &page);

// Whether a request to this address may carry the session headers: http(s) to the API host
// or the mobile site (same scheme, host and port). Pages that jump records name come from
// outside the app and must never see the token.
bool isServiceAddress(const QUrl &url);

// The identifying headers for a request to this address: the API client's headers for a
// service address, none for any other.
QList<QPair<QByteArray, QByteArray>> headersForAddress(const QUrl &url);

// The address the browser loads for the one it was given: the home page for an empty one,
// the address itself for an http(s) one, and an empty URL (nothing is loaded) otherwise.
QUrl startAddress(const QString &address);

} // namespace ZVWebPages
