// The share sheet: its items and geometry with and without the outside apps, what each item
// sends, and the after-share call.
#include "AnchorFixture.h"
#include "NetworkWait.h"
#include "ToastWait.h"

#include "platform/image/ImageLoader.h"
#include "platform/share/ShareService.h"
#include "platform/share/SocialStandIn.h"
#include "platform/ui/controllers/AlertView.h"
#include "platform/ui/system/Clipboard.h"
#include "usercentre/SharedButton.h"
#include "usercentre/ZVShareModel.h"
#include "usercentre/ZVSocalView.h"
#include "usercentre/ZVWechatModel.h"

#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QNetworkReply>

using anchortest::AppFixture;

namespace {

// Checks the share sheet from its layout numbers up to the requests and clipboard text its tiles
// produce. The fixture tests show the sheet with a small record built here, click items by type
// and then read the server's log, the clipboard or the alerts. The sheet and the share service are
// shared across tests, so the fixture resets the sheet beforehand and dismisses it and drops the
// backend afterwards. The backend has to be set before the sheet is shown, because it decides
// between two tiles and six. The last two tests cover the record that fetches a share icon.
std::shared_ptr<ZVShareModel> share(const QString &subtitle, const QString &url) {
    auto s = std::make_shared<ZVShareModel>();
    s->setTitle(QStringLiteral("标题"));
    s->setSubtitle(subtitle);
    s->setUrl(url);
    return s;
}

// Searches the list the sheet offers at this moment, so the types of the outside apps are found
// only after withApps. An unknown type gives an empty map, not a failure.
QVariantMap itemOfType(const char *type) {
    for (const QVariantMap &item : ZVSocalView::manager().confiureShowSocalItem())
        if (item.value("type").toString() == QLatin1String(type))
            return item;
    return {};
}

class ShareSheet : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        ZVSocalView::manager().resetForTesting();
    }
    // The backend holds the address of this test's server, so it must not stay behind for the next
    // test.
    void TearDown() override {
        ZVSocalView::manager().dismiss();
        ShareService::shared().setSocialBackend(nullptr);
    }
    void withApps() {
        ShareService::shared().setSocialBackend(std::make_shared<SocialStandIn>(QUrl(server.baseUrl())));
    }
};

} // namespace

TEST(ShareSheetRules, HeightsRowsAndJoins) {
    // A row holds four tiles and is 104 high: two or four tiles need 149, and six need a second
    // row, 149 + 104 = 253.
    EXPECT_EQ(ZVSocalView::portraitHeight(2), 149);
    EXPECT_EQ(ZVSocalView::portraitHeight(6), 253);
    EXPECT_EQ(ZVSocalView::portraitHeight(4), 149);
    // On a width of 568 the row keeps 32 free on both sides: (568 - 2 * 32) / 6 = 84. On 300 that
    // would leave only about 39 a tile, and the full width is shared instead: 300 / 6 = 50.
    EXPECT_EQ(ZVSocalView::landscapeButtonWidth(568, 6), 84);
    EXPECT_EQ(ZVSocalView::landscapeFirstLeft(568, 6), 32);
    EXPECT_EQ(ZVSocalView::landscapeButtonWidth(300, 6), 50);
    const struct {
        const char *a, *b, *sep, *joined;
    } joins[] = {
        {"Hi", "u", "", "Hiu"}, {"Hi", "u", " ", "Hi u"}, {"Hi", "", " ", "Hi"}, {"", "u", " ", "u"}};
    // The separator appears only between two present parts, so a lone part gets no stray blank.
    for (const auto &j : joins)
        EXPECT_EQ(ZVSocalView::joinPresent(j.a, j.b, j.sep), QString::fromUtf8(j.joined)) << j.a << j.b;
    // With both parts absent the result is null, not merely empty.
    EXPECT_TRUE(ZVSocalView::joinPresent({}, {}, " ").isNull());
}

TEST_F(ShareSheet, TilesAndGeometryWithoutAndWithTheApps) {
    ZVSocalView &sheet = ZVSocalView::manager();
    sheet.showPortraitWithModel(nullptr, {});
    clock.advance(1);
    // The argument picks the row: false for the portrait tiles, true for the landscape ones.
    QList<SharedButton *> tiles = sheet.buttons(false);
    ASSERT_EQ(tiles.size(), 2);
    EXPECT_EQ(tiles.at(0)->info().value("type").toString(), "room_share_link");
    EXPECT_EQ(tiles.at(1)->info().value("type").toString(), "sharereport");
    // The container sits at the bottom of the 375 by 667 screen, so its top is at 667 - 149 = 518.
    EXPECT_EQ(ui::frame(sheet.protraitContainerView()), QRectF(0, 667 - 149, 375, 149));

    sheet.dismiss();
    // The sheet starts afresh before the apps are added, so that the tiles below come from the new
    // backend.
    sheet.resetForTesting();
    withApps();
    sheet.showPortraitWithModel(nullptr, {});
    clock.advance(1);
    tiles = sheet.buttons(false);
    ASSERT_EQ(tiles.size(), 6);
    const char *order[] = {"telentqq", "wechattimeline", "wechat", "weibo", "room_share_link", "sharereport"};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(tiles.at(i)->info().value("type").toString(), order[i]);
        // The integer division gives the row. Tile 5 is in column 1 of row 1, so its left is 93.75
        // and its top is 1 * 104 + 10 = 114.
        EXPECT_EQ(ui::frame(tiles.at(i)), QRectF(375.0 / 4 * (i % 4), (i / 4) * 104 + 10, 375.0 / 4, 104))
            << i;
    }
    EXPECT_EQ(ui::frame(sheet.protraitContainerView()), QRectF(0, 667 - 253, 375, 253));

    // Landscape: one centred row over the strong dim.
    sheet.showLandscapeWithModel(nullptr, {});
    clock.advance(1);
    EXPECT_TRUE(sheet.isShowingLandScapeView());
    tiles = sheet.buttons(true);
    ASSERT_EQ(tiles.size(), 6);
    // The screen itself has not been turned, so the landscape row is laid out on the portrait
    // width of 375.
    const qreal b = ZVSocalView::landscapeButtonWidth(375, 6), x0 = ZVSocalView::landscapeFirstLeft(375, 6);
    // The row is centred in the height: (667 - 104) / 2 = 281.5.
    EXPECT_EQ(ui::frame(tiles.at(2)), QRectF(x0 + 2 * b, (667 - 104) / 2.0, b, 104));
    EXPECT_NEAR(ui::alpha(sheet.shadowImageView()), 0.8, 0.01);
}

TEST_F(ShareSheet, ItemsSendWhatTheTableSaysAndTellTheServiceOn200Only) {
    withApps();
    ZVSocalView &sheet = ZVSocalView::manager();
    sheet.showPortraitWithModel(share("Hi", "u"), {});
    clock.advance(1);
    sheet.didClickOnItem(itemOfType("weibo"));
    sheet.didClickOnItem(itemOfType("telentqq"));
    sheet.didClickOnItem(itemOfType("wechattimeline"));
    sheet.didClickOnItem(itemOfType("wechat"));
    waitAnswered("/social/share", 4);
    waitAnswered("/member/share/after", 4);
    // Keyed by platform, because the four posts may reach the server in any order.
    QHash<QString, QJsonObject> posts;
    for (const auto &e : server.requestLog().entries("/social/share"))
        posts.insert(e.params.value("platform").toString(), e.params);
    // What goes where depends on the app: sina and qq get subtitle and address joined without a
    // blank, the timeline gets the subtitle as its title, and the session keeps title and subtitle
    // apart.
    EXPECT_EQ(posts.value("sina").value("text").toString(), "Hiu");
    EXPECT_EQ(posts.value("qq").value("text").toString(), "Hiu");
    EXPECT_EQ(posts.value("qq").value("title").toString(), "标题");
    EXPECT_EQ(posts.value("wxtimeline").value("title").toString(), "Hi");
    EXPECT_EQ(posts.value("wxsession").value("title").toString(), "标题");
    EXPECT_EQ(posts.value("wxsession").value("text").toString(), "Hi");
    EXPECT_EQ(server.requestLog().entries("/member/share/after").first().params.value("url").toString(), "u");

    sheet.didClickOnItem(itemOfType("room_share_link"));
    // Unlike the posts, the copied text has a blank before the address; without an address, as
    // below, the blank goes too.
    EXPECT_EQ(ui::Clipboard::string(), "Hi u");
    EXPECT_TRUE(zorvtest::toastShown("复制成功"));
    sheet.showPortraitWithModel(share("Hi", {}), {});
    sheet.didClickOnItem(itemOfType("room_share_link"));
    EXPECT_EQ(ui::Clipboard::string(), "Hi");

    // A post the app answers with another code: nothing more is sent.
    sheet.showPortraitWithModel(share("Hi", "u"), {});
    QNetworkAccessManager net;
    // This sandbox address sets the code with which the next share post is answered.
    QNetworkRequest control(QUrl(server.baseUrl() + "/sandbox/social/share/next"));
    control.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    QNetworkReply *set = net.post(control, R"({"code":2009})");
    // The setting must have arrived before the click, or the post could overtake it and succeed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return set->isFinished(); }, 10000));
    set->deleteLater();
    sheet.didClickOnItem(itemOfType("weibo"));
    waitAnswered("/social/share", 5);
    // A post that succeeds after it: its answer comes after the refused one's, and only it is told.
    sheet.showPortraitWithModel(share("Hi", "u"), {});
    sheet.didClickOnItem(itemOfType("telentqq"));
    // Four calls came from the first round and the fifth is from this post. Had the refused post
    // been told as well, the final count would be 6.
    waitAnswered("/member/share/after", 5);
    ASSERT_TRUE(zorvtest::repliesHandled());
    EXPECT_EQ(sent("/member/share/after"), 5);
}

TEST_F(ShareSheet, WithoutARecordItemsOnlyCloseAndABlockRunsOncePerShow) {
    ZVSocalView &sheet = ZVSocalView::manager();
    // A known text on the clipboard shows whether the copy tile wrote anything.
    ui::Clipboard::setString(QStringLiteral("before"));
    int first = 0, second = 0;
    sheet.showPortraitWithModel(nullptr, [&] { ++first; });
    clock.advance(1);
    // A newer show drops the earlier block.
    sheet.showPortraitWithModel(nullptr, [&] { ++second; });
    clock.advance(1);
    QList<SharedButton *> tiles = sheet.buttons(false);
    ASSERT_FALSE(tiles.isEmpty());
    QTest::mouseClick(tiles.first(), Qt::LeftButton, {}, QPoint(10, 10)); // copy link, with nothing to copy
    clock.advance(1);
    EXPECT_EQ(ui::Clipboard::string(), "before");
    EXPECT_FALSE(sheet.isVisible());
    // The sheet is already closed here, so this second dismissal must not run the block again.
    sheet.dismiss(); // as the player does when it turns back to portrait
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);

    // Report without a room: nothing is sent.
    sheet.showPortraitWithModel(share("Hi", "u"), {});
    sheet.didClickOnItem(itemOfType("sharereport"));
    ASSERT_FALSE(ui::AlertBase::visibleAlerts().isEmpty());
    // Button 1 confirms the report, so the count below shows that nothing is sent even then.
    ui::AlertBase::visibleAlerts().first()->clickButtonAtIndex(1);
    // Lets pending replies finish first, so that the zero is not just a request that is late.
    ASSERT_TRUE(zorvtest::repliesHandled());
    EXPECT_EQ(sent("/system/feedback/reportIllegal"), 0);
}

TEST(WechatShareRecord, FetchesEachNewIconAddressOnceEscaped) {
    QStringList fetched;
    // The fetch is passed in as a function, so this test records addresses instead of loading
    // anything.
    ZVWechatModel model([&](const QUrl &address) { fetched << QString::fromLatin1(address.toEncoded()); });
    struct Step {
        QString address;
        QStringList fetchedSoFar;
    };
    const QString spaced = QStringLiteral("http://h.cn/分享 图.png?w=1&h=2");
    // Only the path's blank and Chinese characters are escaped; the marks that divide the query
    // stay as they are.
    const QString spacedEncoded = QStringLiteral("http://h.cn/%E5%88%86%E4%BA%AB%20%E5%9B%BE.png?w=1&h=2");
    const Step steps[] = {
        {QStringLiteral("http://h.cn/a.png"), {"http://h.cn/a.png"}},
        {QStringLiteral("http://h.cn/a.png"), {"http://h.cn/a.png"}}, // the same address again
        {spaced, {"http://h.cn/a.png", spacedEncoded}},
        {QStringLiteral(""), {"http://h.cn/a.png", spacedEncoded}}, // kept, nothing to fetch
        {QString(), {"http://h.cn/a.png", spacedEncoded}},
        {QStringLiteral("http://h.cn/a.png"), {"http://h.cn/a.png", spacedEncoded, "http://h.cn/a.png"}},
    };
    // One record goes through all steps, and an address is compared with the current one only.
    // That is why a.png is fetched again at the end, after the address had been cleared in
    // between.
    for (const Step &step : steps) {
        model.setShareIconUrl(step.address);
        EXPECT_EQ(model.shareIconUrl(), step.address);
        // Checked separately because QString treats null and empty as equal in a comparison.
        EXPECT_EQ(model.shareIconUrl().isNull(), step.address.isNull());
        EXPECT_EQ(fetched, step.fetchedSoFar) << step.address.toStdString();
    }
}

TEST_F(ShareSheet, WechatRecordIconLandsInTheImageCaches) {
    const QUrl icon(server.baseUrl() + QStringLiteral("/static/icon/wechat_share.png"));
    // Built without a fetch function, the record loads the icon over the network, and the image
    // turns up in the shared loader under the same address.
    ZVWechatModel model;
    model.setShareIconUrl(icon.toString());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !ImageLoader::shared().cachedImage(icon).isNull(); }, 10000));
    // Setting the address once must cost exactly one request.
    EXPECT_EQ(sent("/static/icon/wechat_share.png"), 1);
}
