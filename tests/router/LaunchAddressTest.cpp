/*
 * Checks how a launch address becomes a jump record and when that record is routed. The parser
 * cuts the query into pieces and gives a record only for the app's own scheme, with absent fields
 * left null. The delegate offers an address to the share service at once and routes its record
 * after a delay, which a manual clock makes exact.
 */
#include "app/AppDelegate.h"
#include "platform/foundation/ManualClock.h"
#include "platform/share/ShareService.h"

#include <gtest/gtest.h>

namespace {

struct AddressCase {
    const char *address;
    bool makesRecord;
    const char *type; // nullptr: absent
    const char *id;
    const char *url;
};

// Keeps absent and empty apart: nullptr gives a null QString, "" an empty one that is not null.
QString text(const char *s) {
    return s ? QString::fromUtf8(s) : QString();
}

} // namespace

TEST(LaunchAddress, ParsesTheQueryAsWritten) {
    const AddressCase cases[] = {
        {"vantoktv://open?jump_type=20&jump_id=1024", true, "20", "1024", nullptr},
        // percent escapes are handed on still escaped
        {"vantoktv://open?jump_type=90&url=http%3A%2F%2Fexample.com%2Fa%3Fb%3D1", true, "90", nullptr,
         "http%3A%2F%2Fexample.com%2Fa%3Fb%3D1"},
        // empty piece, foreign key and a piece without "=" are ignored
        {"vantoktv://open?jump_type=50&&foo=1&jump_id", true, "50", nullptr, nullptr},
        // anything after a second "=" is dropped
        {"vantoktv://x?url=a=b", true, nullptr, nullptr, "a"},
        // a later piece with the same key wins
        {"vantoktv://x?jump_id=1&jump_id=2", true, nullptr, "2", nullptr},
        // an empty value is an empty text, not an absent one
        {"vantoktv://x?jump_id=", true, nullptr, "", nullptr},
        {"vantoktv://x?jump_type=60#frag&jump_id=3", true, "60", nullptr, nullptr},
        {"vantoktv:?jump_type=70", true, "70", nullptr, nullptr},
        {"vantoktv://open", true, nullptr, nullptr, nullptr},
        // keys are exact
        {"vantoktv://x?JUMP_TYPE=20&jump_type =20", true, nullptr, nullptr, nullptr},
        // another scheme, or the right one in other letters, makes no record
        {"VANTOKTV://open?jump_type=20", false, nullptr, nullptr, nullptr},
        {"https://open?jump_type=20", false, nullptr, nullptr, nullptr},
        {"vantoktvx://open?jump_type=20", false, nullptr, nullptr, nullptr},
        {"jump_type=20", false, nullptr, nullptr, nullptr},
        {"", false, nullptr, nullptr, nullptr},
    };
    for (const AddressCase &c : cases) {
        SCOPED_TRACE(c.address);
        const auto item = AppDelegate::jumpItemFromLaunchAddress(QString::fromUtf8(c.address));
        ASSERT_EQ(item.has_value(), c.makesRecord);
        if (!item)
            continue;
        EXPECT_EQ(item->jump_type(), text(c.type));
        // Needed beside the comparison above it, since == treats null and empty texts as equal.
        EXPECT_EQ(item->jump_type().isNull(), c.type == nullptr);
        EXPECT_EQ(item->jump_id(), text(c.id));
        EXPECT_EQ(item->jump_id().isNull(), c.id == nullptr);
        EXPECT_EQ(item->url(), text(c.url));
        EXPECT_EQ(item->url().isNull(), c.url == nullptr);
    }
}

TEST(LaunchAddress, RoutesFourTenthsOfASecondLaterAndOtherSchemesOnlyReachTheShareService) {
    ManualClock clock;
    AppDelegate delegate;
    QList<ZVJumpItem> routed;
    delegate.services().routeWithItem = [&](const ZVJumpItem &item) { routed << item; };

    // The result is false even for an address that is routed later, so it does not tell whether
    // the address was accepted.
    EXPECT_FALSE(delegate.applicationOpenURL(QStringLiteral("vantoktv://open?jump_type=20&jump_id=1024")));
    EXPECT_EQ(ShareService::shared().lastOfferedUrl(),
              QUrl(QStringLiteral("vantoktv://open?jump_type=20&jump_id=1024")));
    // Stops just short of the delay; the next step of 0.01 brings the total to 0.40 and must
    // release the route.
    clock.advance(0.39);
    EXPECT_TRUE(routed.isEmpty());
    clock.advance(0.01);
    ASSERT_EQ(routed.size(), 1);
    EXPECT_EQ(routed[0].jump_type(), QStringLiteral("20"));
    EXPECT_EQ(routed[0].jump_id(), QStringLiteral("1024"));

    EXPECT_FALSE(delegate.applicationOpenURL(QStringLiteral("wx6e2a9d04c3b85f17://oauth?code=1")));
    EXPECT_EQ(ShareService::shared().lastOfferedUrl(),
              QUrl(QStringLiteral("wx6e2a9d04c3b85f17://oauth?code=1")));
    // Well past the delay, so an unchanged count means that nothing was queued for the other
    // scheme, not that it is still waiting.
    clock.advance(1);
    EXPECT_EQ(routed.size(), 1);
}
