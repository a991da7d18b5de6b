#pragma once

#include <QString>
#include <QUrl>

// The one rule for addresses that leave the app's own screens (the in-app browser, the
// desktop opener): only http and https addresses with a host. Anything else (file:, data:,
// javascript:, other programs' schemes) is refused.
namespace ZVWebAddress {
bool isWebAddress(const QString &address);
bool isWebAddress(const QUrl &url);
} // namespace ZVWebAddress
