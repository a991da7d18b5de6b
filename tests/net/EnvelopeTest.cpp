/*
 * Builds results from reply bodies and checks the code they yield, what the user sees or what the
 * app does about it, and how they survive archiving. Errors go from the result to the error
 * handler, which calls hooks that record each reaction as text, so a test compares plain lists.
 * The hooks and the handler are shared state, so tests that look at reactions install the hooks
 * anew first.
 */
#include "NetTestSupport.h"

#include "app/net/ZVAPIResult.h"
#include "platform/foundation/ManualClock.h"

#include <QJsonArray>

using namespace nettest;

TEST(Envelope, ReactionTable) {
    struct Row {
        const char *name;
        QJsonValue body;
        qint64 code;
        QStringList reactions;
    };
    // Used when a reply asks to be shown but has no msg; the text then names the error domain and
    // the code.
    const QString generic179990 = QStringLiteral(
        "toast:The operation couldn’t be completed. (com.pavrinel.quenlark.apierror error 179990.)");
    // The show flag gates only the toast: 110010 logs out even when it is false. Code 0 causes no
    // reaction even with show true. Numeric text such as "110010" counts as a number, while other
    // text, a list or no body gives the missing code.
    const std::vector<Row> rows = {
        {"success with a shown msg", QJsonObject{{"error", 0}, {"msg", "hi"}, {"show", true}}, 0, {}},
        {"failure shown",
         QJsonObject{{"error", 5}, {"msg", "余额不足"}, {"show", true}},
         5,
         {"toast:余额不足"}},
        {"failure not shown", QJsonObject{{"error", 5}, {"msg", "quiet"}, {"show", false}}, 5, {}},
        {"session invalid, not shown",
         QJsonObject{{"error", 110010}, {"msg", "x"}, {"show", false}},
         110010,
         {"logout"}},
        {"session invalid as text", QJsonObject{{"error", "110010"}}, 110010, {"logout"}},
        {"upgrade shown",
         QJsonObject{{"error", 179990}, {"msg", "请升级"}, {"show", true}},
         179990,
         {"toast:请升级", "version"}},
        {"upgrade shown without msg",
         QJsonObject{{"error", 179990}, {"show", true}},
         179990,
         {generic179990, "version"}},
        {"show as number 1", QJsonObject{{"error", 7}, {"msg", "m"}, {"show", 1}}, 7, {"toast:m"}},
        {"show as number 0", QJsonObject{{"error", 7}, {"msg", "m"}, {"show", 0}}, 7, {}},
        {"no error key", QJsonObject{{"msg", "m"}, {"show", true}}, ZVAPIErrorCodeMissing, {"toast:m"}},
        {"non-numeric error text", QJsonObject{{"error", "oops"}}, ZVAPIErrorCodeMissing, {}},
        {"body is a list", QJsonArray{1, 2}, ZVAPIErrorCodeMissing, {}},
        {"no body", QJsonValue(QJsonValue::Undefined), ZVAPIErrorCodeMissing, {}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Each row expects only its own reactions, so recording starts afresh. Two rows toast "m",
        // and neither may be held back as a repeat of the other.
        installRecordingHooks();
        const ZVAPIResult result(row.body);
        EXPECT_EQ(result.errorCode(), row.code);
        EXPECT_EQ(result.error().code, row.code);
        EXPECT_EQ(result.error().domain, ZVAPIResult::kErrorDomain);
        ZVErrorHandler::handleAPIError(result.error());
        EXPECT_EQ(reactions(), row.reactions);
    }
}

// A refusal repeated at every try of a run (every 10 s through a long one) is shown at its first
// reply only; other words show at once, and the same words again after a quiet spell.
TEST(Envelope, TheSameWordsAreShownOnceWhileTheyKeepComingBack) {
    ManualClock clock;
    installRecordingHooks();
    const auto reply = [](const QString &msg) {
        const ZVAPIResult refusal(QJsonObject{{"error", 100500}, {"msg", msg}, {"show", true}});
        ZVErrorHandler::handleAPIError(refusal.error());
    };
    const QString busy = QStringLiteral("toast:服务繁忙");
    // The tries fall at 0, 10 and so on up to 170 s, and the clock ends at 180 s.
    for (int tries = 0; tries < 18; ++tries) {
        reply(QStringLiteral("服务繁忙"));
        clock.advance(10);
    }
    EXPECT_EQ(reactions(), QStringList{busy});
    reply(QStringLiteral("余额不足"));
    EXPECT_EQ(reactions(), (QStringList{busy, QStringLiteral("toast:余额不足")}));
    // The last busy reply came 10 s before this step, so the gap is now longer than the quiet time
    // and the words show a second time.
    clock.advance(ZVErrorHandler::kQuietSeconds);
    reply(QStringLiteral("服务繁忙"));
    EXPECT_EQ(reactions().count(busy), 2);
}

TEST(Envelope, ReactionPartnersAreHooksAndTransportCodesNeverLogOut) {
    installRecordingHooks();
    ZVErrorHandler::handleAPIError(nullptr);
    // The number equals the session-invalid code, but the domain is the transport one, so the
    // handler must look at both before it logs anyone out.
    ZVError transport{ZVHTTPAPIManager::kTransportErrorDomain, ZVAPIErrorCodeSessionInvalid, {}};
    ZVErrorHandler::handleAPIError(transport);
    EXPECT_TRUE(reactions().isEmpty());
    EXPECT_TRUE(ZVErrorHandler::hooksInstalled());
}

TEST(Envelope, ReadsAndArchiveRoundTrip) {
    const QJsonObject body{{"error", 0},
                           {"msg", "ok"},
                           {"show", true},
                           {"offset", "20"},
                           {"count", 3},
                           {"data", QJsonObject{{"room", QJsonObject{{"img", "a.png"}}}}},
                           {"list", QJsonArray{QJsonObject{{"img", "1"}}, 5, QJsonObject{{"img", "2"}}}}};
    const ZVAPIResult result(body);
    EXPECT_EQ(result.offset(), 20);
    EXPECT_EQ(result.count(), 3);
    // The body has no size, which reads as 0; offset came as the text "20" and reads as 20.
    EXPECT_EQ(result.size(), 0);
    EXPECT_EQ(result.errorMsg(), "ok");

    auto copy = ZVAPIResult::unarchive(result.archive());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->data(), result.data());
    EXPECT_EQ(copy->errorCode(), 0);
    EXPECT_EQ(copy->errorMsg(), "ok");
    // The show flag lives in the error's userInfo, so it has to be archived along with the code
    // and msg.
    EXPECT_EQ(copy->error().userInfo.value("show").toBool(), true);

    // Cut-off JSON, a list and empty bytes each give no result, not one with default values.
    EXPECT_FALSE(ZVAPIResult::unarchive("{\"errorCode\":"));
    EXPECT_FALSE(ZVAPIResult::unarchive("[]"));
    EXPECT_FALSE(ZVAPIResult::unarchive(""));
}
