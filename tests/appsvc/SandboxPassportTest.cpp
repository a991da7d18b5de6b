// The stand-in service's passport and system calls, spoken to over loopback as the client
// speaks to them (the client-side tests go through the real HTTP client).
#include "sandbox/SandboxServer.h"
#include "sandbox/SandboxSessions.h"

#include <QHttpMultiPart>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// Holds one caller's base address and headers. Requests copy the headers when they are built, so a
// test changes identity or version by editing the map between calls.
struct Client {
    // Passing false leaves the map empty, which gives a caller that the service cannot tie to a
    // device.
    explicit Client(QString baseUrl, bool deviceHeaders = true) : base(std::move(baseUrl)) {
        if (deviceHeaders)
            headers = {{"dev_id", "d1"}, {"X-ZORV-DEV", "d1"}, {"X-ZORV-V", "i-1.0.0-1"}};
    }
    QNetworkAccessManager nam;
    QString base;
    QMap<QByteArray, QByteArray> headers;

    QNetworkRequest request(const QString &path) {
        QNetworkRequest rq(QUrl(base + path));
        for (auto it = headers.cbegin(); it != headers.cend(); ++it)
            rq.setRawHeader(it.key(), it.value());
        return rq;
    }
    // Blocks until the reply ends, for at most five seconds, and returns its body as a JSON
    // object. A body that isn't a JSON object gives an empty one, which `code` turns into -1.
    // Reading drains the reply, so `raw` is the only way to get at the bytes themselves.
    QJsonObject wait(QNetworkReply *reply, QByteArray *raw = nullptr) {
        QSignalSpy done(reply, &QNetworkReply::finished);
        // A reply that has already finished won't emit the signal again, so it is tested before
        // waiting. `EXPECT_TRUE` is used because the fatal `ASSERT` macros can't be used in a
        // function that returns a value.
        EXPECT_TRUE(reply->isFinished() || done.wait(5000));
        const QByteArray body = reply->readAll();
        if (raw)
            *raw = body;
        reply->deleteLater();
        return QJsonDocument::fromJson(body).object();
    }
    QJsonObject post(const QString &path, const QJsonObject &params) {
        QNetworkRequest rq = request(path);
        rq.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
        // Empty parameters send an empty body, not `{}`, so the version check below is posted with
        // no content at all.
        return wait(nam.post(rq, params.isEmpty() ? QByteArray() : QJsonDocument(params).toJson()));
    }
    // Sends the fields as multipart form data. No content type is set on the request itself, since
    // Qt fills it in with the boundary that separates the parts.
    QJsonObject postForm(const QString &path, const QMap<QString, QString> &fields,
                         const QByteArray &avatar) {
        auto *multi = new QHttpMultiPart(QHttpMultiPart::FormDataType);
        for (auto it = fields.cbegin(); it != fields.cend(); ++it) {
            QHttpPart part;
            part.setHeader(QNetworkRequest::ContentDispositionHeader,
                           QStringLiteral("form-data; name=\"%1\"").arg(it.key()));
            part.setBody(it.value().toUtf8());
            multi->append(part);
        }
        // Tests for null, not for empty: `{}` leaves the avatar part out, while a non-null array
        // of zero length would still send one.
        if (!avatar.isNull()) {
            QHttpPart part;
            part.setHeader(QNetworkRequest::ContentDispositionHeader,
                           QStringLiteral("form-data; name=\"avatar\"; filename=\"avatar.jpg\""));
            part.setHeader(QNetworkRequest::ContentTypeHeader, "image/jpeg");
            part.setBody(avatar);
            multi->append(part);
        }
        QNetworkReply *reply = nam.post(request(path), multi);
        // The upload reads from the multipart object while it runs, so it must outlive this call.
        // As a child of the reply, it is freed when `wait` has the reply deleted.
        multi->setParent(reply);
        return wait(reply);
    }
    // Takes the `data` object of a login or sign-up reply. The token goes out under both header
    // names, and the account id goes with it because the service checks the two as a pair.
    void logIn(const QJsonObject &data) {
        headers["token"] = headers["X-ZORV-TOKEN"] = data["token"].toObject()["id"].toString().toUtf8();
        headers["acc_id"] = data["user"].toObject()["id"].toString().toUtf8();
    }
};

qint64 code(const QJsonObject &envelope) {
    // A missing or non-numeric `error` becomes -1, so a failed or unreadable reply can't pass for
    // the success value 0.
    return envelope.value("error").toInteger(-1);
}

} // namespace

TEST(SandboxPassport, LoginChecksDeviceHeadersAndCredentialsAndTokensGuardProfiles) {
    SandboxServer server;
    ASSERT_TRUE(server.start());
    Client c(server.baseUrl());
    const QJsonObject good{{"mobile", SandboxSessions::kSampleMobile},
                           {"password", SandboxSessions::kSamplePassword}};

    // Uses the same valid credentials as the login below, so only the absent device headers can
    // explain the refusal.
    Client bare(server.baseUrl(), false);
    EXPECT_EQ(code(bare.post("/passport/user/login", good)), SandboxSessions::kMissingDevice);
    EXPECT_EQ(code(c.post("/passport/user/login",
                          {{"mobile", SandboxSessions::kSampleMobile}, {"password", "nope"}})),
              SandboxSessions::kWrongPassword);
    // A missing password counts as bad parameters and is kept apart from a wrong one.
    EXPECT_EQ(code(c.post("/passport/user/login", {{"mobile", SandboxSessions::kSampleMobile}})),
              SandboxSessions::kBadParameters);

    const QJsonObject login = c.post("/passport/user/login", good);
    ASSERT_EQ(code(login), 0);
    const QJsonObject data = login["data"].toObject();
    EXPECT_FALSE(data["token"].toObject()["id"].toString().isEmpty());
    EXPECT_EQ(data["user"].toObject()["coin"].toInteger(), 1200);
    const QString userId = data["user"].toObject()["id"].toString();

    // The login has succeeded, but this client doesn't send its token until `logIn` copies it into
    // the headers.
    EXPECT_EQ(code(c.post("/passport/user/getUserInfo", {{"user_id", userId}})),
              SandboxSessions::kSessionInvalid);
    c.logIn(data);
    const QJsonObject info = c.post("/passport/user/getUserInfo", {{"user_id", userId}});
    ASSERT_EQ(code(info), 0);
    EXPECT_FALSE(info["data"].toObject().contains("token"));
    c.headers["acc_id"] = "30999"; // a token used for another account
    EXPECT_EQ(code(c.post("/passport/user/getUserInfo", {{"user_id", userId}})),
              SandboxSessions::kSessionInvalid);
}

TEST(SandboxPassport, SignUpNeedsTheVerifiedCodeAndKeepsTheUploadedAvatar) {
    SandboxServer server;
    ASSERT_TRUE(server.start());
    Client c(server.baseUrl());
    const QString mobile = QStringLiteral("13912345678");
    // The same number is accepted with business 1 on the next call, so the refusal comes from the
    // value 3.
    EXPECT_EQ(code(c.post("/passport/user/getVerifyCode", {{"mobile", mobile}, {"business", "3"}})),
              SandboxSessions::kBadParameters);
    ASSERT_EQ(code(c.post("/passport/user/getVerifyCode", {{"mobile", mobile}, {"business", "1"}})), 0);
    // A wrong attempt doesn't use up the code: the right one is still accepted straight
    // afterwards.
    EXPECT_EQ(
        code(c.post("/passport/user/verifyCode", {{"mobile", mobile}, {"business", "1"}, {"sms_code", "1"}})),
        SandboxSessions::kWrongSmsCode);
    EXPECT_EQ(code(c.post("/passport/user/verifyCode",
                          {{"mobile", mobile}, {"business", "1"}, {"sms_code", SandboxSessions::kSmsCode}})),
              0);

    QMap<QString, QString> fields{{"mobile", mobile}, {"password", "secret1"}, {"sms_code", "000000"},
                                  {"business", "1"},  {"nick_name", "新人"},   {"gender", "1"},
                                  {"age", "20"}};
    // Having verified the code earlier isn't enough, as sign-up checks the one sent in its own
    // form. This failure also leaves the number free for the successful sign-up below.
    EXPECT_EQ(code(c.postForm("/passport/user/signUp", fields, {})), SandboxSessions::kWrongSmsCode);
    fields["sms_code"] = SandboxSessions::kSmsCode;
    // Bytes such as 0xFF are not valid UTF-8, so an upload that was handled as text on the way
    // would no longer match when it is fetched back.
    const QByteArray jpeg("\xff\xd8\xff\xe0 fake jpeg bytes \xff\xd9", 24);
    const QJsonObject signUp = c.postForm("/passport/user/signUp", fields, jpeg);
    ASSERT_EQ(code(signUp), 0) << signUp["msg"].toString().toStdString();
    const QJsonObject user = signUp["data"].toObject()["user"].toObject();
    EXPECT_EQ(user["nick_name"].toString(), QStringLiteral("新人"));
    EXPECT_EQ(user["age"].toInteger(), 20);
    // The fields are those that just succeeded, so the number already being registered is the only
    // reason left to refuse.
    EXPECT_EQ(code(c.postForm("/passport/user/signUp", fields, {})), SandboxSessions::kMobileTaken);

    QByteArray served;
    // Built without the client's headers, so the avatar has to be served with neither device nor
    // token. The parsed result is ignored because the body is an image.
    c.wait(c.nam.get(QNetworkRequest(QUrl(user["avatar"].toString()))), &served);
    EXPECT_EQ(served, jpeg);

    // A profile update needs the session; its reply carries the user only.
    EXPECT_EQ(code(c.postForm("/passport/user/updateUserProfile", {{"nick_name", "x"}}, {})),
              SandboxSessions::kSessionInvalid);
    c.logIn(signUp["data"].toObject());
    // The age is not a number, which is enough to refuse the update although `detail` is
    // acceptable; the same `detail` goes through alone below.
    const QJsonObject update =
        c.postForm("/passport/user/updateUserProfile", {{"detail", "你好"}, {"age", "abc"}}, {});
    EXPECT_EQ(code(update), SandboxSessions::kBadParameters);
    const QJsonObject update2 = c.postForm("/passport/user/updateUserProfile", {{"detail", "你好"}}, {});
    ASSERT_EQ(code(update2), 0);
    // Compares the whole key list, so a token or any other extra entry in the reply would fail
    // here.
    EXPECT_EQ(update2["data"].toObject().keys(), QStringList{"user"});
    EXPECT_EQ(update2["data"].toObject()["user"].toObject()["detail"].toString(), QStringLiteral("你好"));
}

TEST(SandboxSystem, VersionCheckAndReports) {
    SandboxServer server;
    ASSERT_TRUE(server.start());
    Client c(server.baseUrl());
    c.headers["X-ZORV-V"] = "i-0.9.0-0";
    const QJsonObject old = c.post("/system/check/upgrade", {});
    ASSERT_EQ(code(old), 0);
    EXPECT_TRUE(old["data"].toObject()["need_upgrade"].toBool());
    EXPECT_FALSE(old["data"].toObject()["download"].toString().isEmpty());
    c.headers["X-ZORV-V"] = "i-1.0.0-1";
    // The default of true makes a missing `need_upgrade` fail, so the service has to send false
    // explicitly.
    EXPECT_FALSE(c.post("/system/check/upgrade", {})["data"].toObject()["need_upgrade"].toBool(true));

    // A report without a target is accepted with type 2. For target type 1, type 4 is accepted and
    // 5 is refused.
    EXPECT_EQ(code(c.post("/system/feedback/reportIllegal", {{"type", 2}})), 0);
    EXPECT_EQ(code(c.post("/system/feedback/reportIllegal",
                          {{"target_type", 1}, {"target_id", "10001"}, {"type", 4}})),
              0);
    EXPECT_EQ(code(c.post("/system/feedback/reportIllegal",
                          {{"target_type", 1}, {"target_id", "10001"}, {"type", 5}})),
              SandboxSessions::kBadParameters);
    EXPECT_EQ(code(c.post("/system/feedback/reportIllegal", {{"target_type", 2}, {"type", 6}})),
              SandboxSessions::kBadParameters);
    // Four reports were posted and two accepted, so the refused ones must not be stored.
    EXPECT_EQ(SandboxSessions::of(server).reports().size(), 2);
}
