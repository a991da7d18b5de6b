#pragma once

#include <QString>
#include <QUrl>

// Hands a web address to the desktop's browser, as a phone hands a store or download address to
// its own browser: through xdg-open, whose complaints (a dozen "not found" lines for browsers it
// looks for) stay off the console; when nothing opened the address, the user reads so in a toast.
// Only http and https addresses (ZVWebAddress) leave the app.
namespace ZVDesktopOpener {

inline const QString kNothingOpened = QStringLiteral("没有可以打开链接的浏览器");

void open(const QUrl &url);

} // namespace ZVDesktopOpener
