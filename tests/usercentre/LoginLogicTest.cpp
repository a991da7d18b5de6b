// The login family's rules without a screen: the phone field's reformat, the outside-account
// parameters and profile, the sheet's tiles, the countdown and the WeChat round trip.
#include "platform/foundation/ManualClock.h"
#include "platform/share/ShareService.h"
#include "platform/share/WXApi.h"
#include "usercentre/WeiXinCtr.h"
#include "usercentre/ZVCheckCodeButton.h"
#include "usercentre/ZVLoginPanelViewController.h"
#include "usercentre/ZVPhoneBindPassViewController.h"
#include "usercentre/ZVPhoneTextField.h"
#include "usercentre/ZVSocialLogin.h"
#include "usercentre/ZVUserInfoEditController.h"

#include <QClipboard>
#include <QDate>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// A backend with the chosen apps installed that never authorises.
class InstalledApps : public SocialBackend {
public:
    explicit InstalledApps(QList<App> apps) : m_apps(std::move(apps)) {}
    bool isInstalled(App app) const override { return m_apps.contains(app); }
    void authorize(const QString &, QWidget *, AuthorizeCompletion) override {}

private:
    QList<App> m_apps;
};

} // namespace

TEST(PhoneTextField, ReformatKeepsTheCaretWhereTheUserExpectsIt) {
    // The text after the user's edit and the caret there, then what the field shows.
    const struct {
        const char *edited;
        int caret;
        const char *shown;
        int shownCaret;
    } cases[] = {
        {"1", 1, "1", 1},
        {"1381", 4, "138-1", 5},
        {"138-12345", 9, "138-1234-5", 10},
        {"138-1234-56789", 14, "138-1234-5678", 13}, // an eleventh digit is the last
        {"138-1234-56789", 10, "138-1234-5678", 10}, // a twelfth in the middle is cut off the end
        {"2", 1, "", 0},                             // a first digit other than 1 empties it
        {"138 1234 5678x", 14, "138-1234-5678", 13}, // pasted with blanks and a letter
        {"1381234-5678", 3, "138-1234-5678", 3},     // the first "-" deleted comes back, caret after 138
        {"138-12934-567", 7, "138-1293-4567", 7},    // a digit inserted mid-number: caret after it
        {"138-1234-567a", 13, "138-1234-567", 12},
        {"", 0, "", 0},
    };
    for (const auto &c : cases) {
        int caret = c.caret;
        EXPECT_EQ(ZVPhoneTextField::reformat(QString::fromUtf8(c.edited), &caret), QString::fromUtf8(c.shown))
            << c.edited;
        EXPECT_EQ(caret, c.shownCaret) << c.edited;
    }
}

TEST(PhoneTextField, TypingAndSettingTheNumber) {
    ZVPhoneTextField field;
    QTest::keyClicks(&field, QStringLiteral("138123456789"));
    EXPECT_EQ(field.text(), QStringLiteral("138-1234-5678"));
    EXPECT_EQ(field.phoneNumString(), QStringLiteral("13812345678"));
    EXPECT_EQ(field.cursorPosition(), 13);

    // Setting groups a bare number; a text that is no number leaves the field alone.
    field.setPhoneNumString(QStringLiteral("13900001111"));
    EXPECT_EQ(field.text(), QStringLiteral("139-0000-1111"));
    field.setPhoneNumString(QStringLiteral("未绑定"));
    EXPECT_EQ(field.text(), QStringLiteral("139-0000-1111"));
}

// A paste is an edit like any other: what is not a digit goes, the rest is grouped, and the field's
// return key still works.
TEST(PhoneTextField, APastedNumberIsRegroupedAndTheReturnKeyStillWorks) {
    const struct {
        const char *before;
        const char *pasted;
        const char *shown;
    } cases[] = {
        {"", "138 1234 5678", "138-1234-5678"},
        {"", "138 1234 5678a", "138-1234-5678"},
        {"", "13812345678", "138-1234-5678"},
        {"", "(138)1234-5678", "138-1234-5678"},
        {"", "abc", ""},
        {"", "8613812345678", ""}, // a number must start with 1
        {"138", " 12 34", "138-1234"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.pasted);
        ZVPhoneTextField field;
        QTest::keyClicks(&field, QString::fromUtf8(c.before));
        QGuiApplication::clipboard()->setText(QString::fromUtf8(c.pasted));
        QTest::keyClick(&field, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(field.text(), QString::fromUtf8(c.shown));
        QString digits = QString::fromUtf8(c.shown);
        EXPECT_EQ(field.phoneNumString(), digits.remove(QLatin1Char('-')));
        int returns = 0;
        QObject::connect(&field, &QLineEdit::returnPressed, [&] { ++returns; });
        QTest::keyClick(&field, Qt::Key_Return);
        EXPECT_EQ(returns, 1);
    }
}

TEST(SocialLogin, ProfileFromEachPlatform) {
    const int year = 2026;
    QVariant weibo = QVariant::fromValue(WeiboUser{
        QStringLiteral("阿🐟鱼"), QStringLiteral("http://x/default_avatar.png"), QStringLiteral("f")});
    QVariant weiboMale = QVariant::fromValue(
        WeiboUser{QStringLiteral("a"), QStringLiteral("http://x/a.png"), QStringLiteral("m")});
    const struct {
        const char *what;
        QVariant profile;
        const char *code;
        QVariantMap expected;
    } cases[] = {
        {"wechat",
         QVariantMap{{"nickname", "鱼"}, {"headimgurl", "http://x/h.png"}, {"sex", 1}},
         "wx",
         {{"nick_name", "鱼"}, {"avatar_url", "http://x/h.png"}, {"gender", 1}}},
        {"wechat sex 0", QVariantMap{{"sex", 0}}, "wx", {{"gender", 2}}},
        {"wechat emoji name", QVariantMap{{"nickname", "😀😀"}}, "wx", {{"nick_name", ""}, {"gender", 2}}},
        {"weibo default avatar", weibo, "wb", {{"nick_name", "阿鱼"}, {"gender", 2}}},
        {"weibo male",
         weiboMale,
         "wb",
         {{"nick_name", "a"}, {"avatar_url", "http://x/a.png"}, {"gender", 1}}},
        {"qq 1990", QVariantMap{{"gender", "男"}, {"year", "1990"}}, "qq", {{"gender", 1}, {"age", 36}}},
        {"qq future year", QVariantMap{{"year", "2030"}}, "qq", {{"gender", 2}, {"age", 0}}},
        {"qq long ago", QVariantMap{{"year", "1900"}}, "qq", {{"gender", 2}, {"age", 99}}},
        {"qq no year", QVariantMap{{"gender", "女"}}, "qq", {{"gender", 2}}},
        {"qq year not a number", QVariantMap{{"year", "unknown"}}, "qq", {{"gender", 2}}},
        {"weibo record for qq", weibo, "qq", {}},
        {"map for weibo", QVariantMap{{"nickname", "x"}}, "wb", {}},
        {"unknown platform", QVariantMap{{"nickname", "x"}}, "fb", {}},
    };
    for (const auto &c : cases) {
        const QVariantMap info = ZVSocialLogin::userInfoFrom(c.profile, QString::fromLatin1(c.code), year);
        EXPECT_EQ(QJsonDocument::fromVariant(info).toJson(), QJsonDocument::fromVariant(c.expected).toJson())
            << c.what;
    }
}

TEST(SocialLogin, ParametersFromTheAccountRecord) {
    SocialAccount account;
    account.platformName = QStringLiteral("qq");
    account.usid = QStringLiteral("u1");
    account.accessToken = QStringLiteral("tok");
    account.refreshToken = QStringLiteral("ref");
    account.expirationDate = QDateTime::fromMSecsSinceEpoch(1700000000500);
    account.permissions = {QStringLiteral("get_user_info")};

    QVariantMap params = ZVSocialLogin::loginParams(account, QStringLiteral("qq"));
    EXPECT_EQ(params.value("platform").toString(), QStringLiteral("qq"));
    EXPECT_EQ(params.value("openid").toString(), QStringLiteral("u1")); // no open id: the user id
    EXPECT_EQ(params.value("access_token").toString(), QStringLiteral("tok"));
    EXPECT_EQ(params.value("expire_time").typeId(), QMetaType::Double);
    EXPECT_DOUBLE_EQ(params.value("expire_time").toDouble(), 1700000000.5);
    const QJsonObject raw = QJsonDocument::fromJson(params.value("raw").toString().toUtf8()).object();
    EXPECT_EQ(raw.size(), 15);
    EXPECT_EQ(SocialAccount::fromJson(raw).toJson(), account.toJson());

    account.openId = QStringLiteral("o1");
    account.accessToken.clear();
    account.expirationDate = {};
    params = ZVSocialLogin::loginParams(account, QStringLiteral("qq"));
    EXPECT_EQ(params.value("openid").toString(), QStringLiteral("o1"));
    EXPECT_FALSE(params.contains("access_token")); // absent values are left out, never made up
    EXPECT_FALSE(params.contains("expire_time"));

    EXPECT_EQ(ZVSocialLogin::libraryPlatformName("wx"), ShareService::kWechatSession);
    EXPECT_EQ(ZVSocialLogin::libraryPlatformName("wb"), ShareService::kSina);
    EXPECT_TRUE(ZVSocialLogin::libraryPlatformName("fb").isNull());
    EXPECT_EQ(ZVSocialLogin::serverPlatformCode(ShareService::kSina), QStringLiteral("wb"));
}

TEST(LoginPanel, TilesForTheInstalledAppsInOrderAndCentred) {
    const struct {
        bool weibo, qq, wechat;
        QStringList types;
    } cases[] = {{false, false, false, {}},
                 {false, false, true, {"wx"}},
                 {true, false, true, {"wb", "wx"}},
                 {true, true, true, {"wb", "qq", "wx"}}};
    for (const auto &c : cases) {
        QStringList types;
        for (const QVariantMap &item : ZVSocialLogin::loginItems(c.weibo, c.qq, c.wechat))
            types << item.value("type").toString();
        EXPECT_EQ(types, c.types);
        const QList<QRectF> frames = ZVLoginPanelViewController::tileFrames(int(types.size()), 375, 95);
        ASSERT_EQ(frames.size(), types.size());
        if (frames.isEmpty())
            continue;
        // Centred in the card's width W - 40, each (W - 60) x 0.33 wide, centred in the strip and
        // high enough for its caption.
        EXPECT_NEAR(frames.first().left(), 335 - frames.last().right(), 1e-9);
        EXPECT_NEAR(frames.first().width(), 315 * 0.33, 1e-9);
        EXPECT_NEAR(frames.first().center().y(), 47.5, 1e-9);
        EXPECT_GE(frames.first().height(), 80);
    }
}

TEST(CheckCodeButton, CountsDownSixtySecondsInItsDisabledTitle) {
    ManualClock clock;
    ZVCheckCodeButton button;
    const QString normal = button.title();
    button.reStartCountDown();
    for (int left = 60; left >= 1; --left) {
        EXPECT_FALSE(button.isEnabled()) << left;
        EXPECT_EQ(button.title(ui::ControlState::Disabled), QStringLiteral("重新发送(%1)").arg(left));
        clock.advance(1);
    }
    EXPECT_TRUE(button.isEnabled());
    EXPECT_EQ(button.title(), normal);

    // A restart begins again at 60; a button gone mid-countdown leaves nothing to tick.
    button.reStartCountDown();
    clock.advance(30);
    button.reStartCountDown();
    EXPECT_EQ(button.title(ui::ControlState::Disabled), QStringLiteral("重新发送(60)"));
    auto *gone = new ZVCheckCodeButton;
    gone->reStartCountDown();
    delete gone;
    clock.advance(61);
    EXPECT_TRUE(button.isEnabled());
}

TEST(PhoneBindPass, TitleAndSmsBusinessByType) {
    const struct {
        qint64 type;
        const char *title;
        const char *business;
    } cases[] = {{0, "重置密码", "2"}, {1, "绑定手机", "5"}, {2, "重置密码", "2"}};
    for (const auto &c : cases) {
        EXPECT_EQ(ZVPhoneBindPassViewController::titleForType(c.type), QString::fromUtf8(c.title));
        EXPECT_EQ(ZVPhoneBindPassViewController::businessForType(c.type), QString::fromLatin1(c.business));
    }
}

namespace {
class CodeCatcher : public QObject, public WeiXinDelegate {
public:
    void responseReq(const QString &code) override { codes << code; }
    QStringList codes;
};
} // namespace

TEST(WeiXinCtrTest, OnlyTheAnswerToThePendingRequestReachesItsDelegateOnce) {
    ShareService::shared().setSocialBackend(
        std::make_shared<InstalledApps>(QList{SocialBackend::App::WeChat}));
    ShareService::shared().setPlatform(ShareService::Platform::WeChat, {QStringLiteral("wxtest"), {}, {}});
    WeiXinCtr &wx = WeiXinCtr::instance();
    ASSERT_TRUE(wx.registerApp());
    EXPECT_TRUE(wx.isInstallApp());

    CodeCatcher catcher;
    wx.sendAuthRequestWithCallBackDelegate(&catcher, &catcher);
    const QString state = wx.pendingStateForTesting();
    EXPECT_EQ(state.size(), 16);
    // A share result and an answer with another state are no answer; the delegate stays.
    wx.onResp({WXBaseResp::Kind::Other, 0, {}, {}});
    EXPECT_FALSE(wx.handleOpenURL(QUrl(QStringLiteral("other://oauth?code=x&state=") + state)));
    wx.onResp({WXBaseResp::Kind::Auth, 0, QStringLiteral("forged"), QStringLiteral("123")});
    EXPECT_TRUE(catcher.codes.isEmpty());
    // The stand-in WeChat's own answer, then a second one: only the first arrives.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !catcher.codes.isEmpty(); }, 2000));
    wx.onResp({WXBaseResp::Kind::Auth, 0, QStringLiteral("again"), state});
    QCoreApplication::processEvents();
    EXPECT_EQ(catcher.codes.size(), 1);
    EXPECT_FALSE(catcher.codes.first().isEmpty());

    // A delegate gone before the answer hears nothing, and nothing breaks.
    {
        CodeCatcher gone;
        wx.sendAuthRequestWithCallBackDelegate(&gone, &gone);
    }
    QCoreApplication::processEvents(); // the app's answer comes on the next turn of the main loop
    ShareService::shared().setSocialBackend(nullptr);
    EXPECT_FALSE(wx.isInstallApp());
}

TEST(UserInfoEditSheet, AgeStartsAtTwentyAndReachesTheCallerWhenTappedAway) {
    const int year = QDate::currentDate().year();
    std::optional<qint64> chosen;
    std::unique_ptr<ZVUserInfoEditController> sheet(
        ZVUserInfoEditController::instanceForAgeSelect([&](qint64 age) { chosen = age; }, 0));
    sheet->view();
    EXPECT_EQ(sheet->age(), 20);
    EXPECT_EQ(sheet->ageLabel()->text(), QStringLiteral("20岁"));
    EXPECT_EQ(sheet->ageDatePicker()->date(), QDate(year - 20, 1, 1));
    // Any day of a year gives the same age; no date in the future.
    sheet->ageDatePicker()->setDate(QDate(year - 31, 12, 31));
    EXPECT_EQ(sheet->age(), 31);
    EXPECT_EQ(sheet->ageLabel()->text(), QStringLiteral("31岁"));
    EXPECT_EQ(sheet->ageDatePicker()->maximumDate(), QDate::currentDate());
    sheet->dismissTap();
    EXPECT_EQ(chosen, 31);

    // The gender and source halves: 0 on the left, 1 on the right.
    std::optional<qint64> index;
    std::unique_ptr<ZVUserInfoEditController> gender(
        ZVUserInfoEditController::instanceForGenderSelect([&](qint64 i) { index = i; }));
    gender->view();
    ui::setFrame(gender->view(), QRectF(0, 0, 375, 667));
    gender->sheetTap(300);
    EXPECT_EQ(index, 1);
}
