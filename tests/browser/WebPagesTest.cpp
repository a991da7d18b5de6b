/*
 * Checks, without opening a page, the two decisions made about an address before it loads: which
 * identifying headers go with it, and whether it may be loaded at all. Both depend on the service
 * address the fixture has set, and the headers also on whether a user is logged in.
 */
#include "BrowserFixture.h"

#include "app/browser/ZVWebPages.h"

using namespace browsertest;

namespace {
QStringList names(const QList<QPair<QByteArray, QByteArray>> &headers) {
    QStringList out;
    for (const auto &h : headers)
        out << QString::fromLatin1(h.first);
    return out;
}
} // namespace

TEST_F(BrowserTest, IdentifyingHeadersGoOnlyToTheServiceOwnHosts) {
    // The lists are compared in order, so the device headers must come first and the session
    // headers after them.
    const QStringList device{"dev_id", "X-ZORV-DEV", "X-ZORV-V"};
    const QStringList all{"dev_id", "X-ZORV-DEV", "X-ZORV-V", "token", "X-ZORV-TOKEN", "acc_id"};
    const QUrl about(ZVWebPages::pageAddress("about"));
    EXPECT_EQ(names(ZVWebPages::headersForAddress(about)), device);
    logIn();
    EXPECT_EQ(names(ZVWebPages::headersForAddress(about)), all);

    // At 65535 the next port would not fit into 16 bits, so 1 is taken instead; either way it
    // differs from the service's port.
    const quint16 other = server.httpPort() == 65535 ? 1 : server.httpPort() + 1;
    // The first three differ from the service in one part each: port, host name, scheme. The last
    // carries the service's address only in its query, which a plain text search would take for a
    // match.
    for (const QString &address :
         {QStringLiteral("http://127.0.0.1:%1/about").arg(other),
          QStringLiteral("http://localhost:%1/about").arg(server.httpPort()),
          QStringLiteral("https://127.0.0.1:%1/about").arg(server.httpPort()),
          QStringLiteral("file:///etc/passwd"), QStringLiteral("javascript:alert(1)"),
          QStringLiteral("http://evil.example/?u=%1").arg(server.baseUrl())})
        EXPECT_TRUE(ZVWebPages::headersForAddress(QUrl(address)).isEmpty()) << address.toStdString();
}

TEST_F(BrowserTest, StartAddressIsTheHomePageForNothingAndOnlyWebAddressesLoad) {
    EXPECT_EQ(ZVWebPages::startAddress(QString()), QUrl(server.baseUrl() + "/"));
    EXPECT_EQ(ZVWebPages::startAddress(""), QUrl(server.baseUrl() + "/"));
    EXPECT_EQ(ZVWebPages::startAddress("https://example.com/x"), QUrl("https://example.com/x"));
    // The last address has a leading space: it is refused as it stands, not trimmed into a web
    // address.
    for (const char *refused : {"file:///etc/passwd", "javascript:OCAlert(1)", "data:text/html,<b>x</b>",
                                "vantoktv://?jump_type=20", "about:blank", " http://127.0.0.1/"})
        EXPECT_TRUE(ZVWebPages::startAddress(refused).isEmpty()) << refused;
}
