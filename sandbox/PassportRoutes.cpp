// The stand-in service's passport calls: phone and account login, SMS codes, sign-up,
// password reset, profile read and update. Parameters and identifying headers are checked
// as the service checks them; failures answer with the service's envelope.
#include "sandbox/SandboxHttp.h"
#include "sandbox/SandboxRoutes.h"
#include "sandbox/SandboxServer.h"
#include "sandbox/SandboxSessions.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QRegularExpression>

namespace {

using User = SandboxSessions::User;

// One part of a multipart body. A null fileName, as opposed to an empty one, means that the part
// had no filename attribute; readForm relies on this to tell text fields from files.
struct FormPart {
    QString name;
    QString fileName;
    QByteArray contentType;
    QByteArray data;
};

// A multipart/form-data body; nothing when the request is not one or is malformed.
std::optional<QList<FormPart>> parseMultipart(const SandboxRequest &request) {
    const QByteArray type = request.header("content-type");
    if (!type.startsWith("multipart/form-data"))
        return std::nullopt;
    const qsizetype at = type.indexOf("boundary=");
    if (at < 0)
        return std::nullopt;
    // The value may be quoted and followed by other parameters: from boundary="X1"; charset=utf-8
    // the steps below keep X1, and the delimiter becomes --X1. The cut at the semicolon comes
    // first so that the closing quote is the last character when the quotes are tested.
    QByteArray boundary = type.mid(at + 9);
    if (const qsizetype semi = boundary.indexOf(';'); semi >= 0)
        boundary.truncate(semi);
    if (boundary.startsWith('"') && boundary.endsWith('"') && boundary.size() >= 2)
        boundary = boundary.mid(1, boundary.size() - 2);
    if (boundary.isEmpty())
        return std::nullopt;
    const QByteArray delimiter = "--" + boundary;
    const QByteArray &body = request.body;
    QList<FormPart> parts;
    qsizetype pos = body.indexOf(delimiter);
    if (pos < 0)
        return std::nullopt;
    for (;;) {
        // At the top of each round pos stands on a delimiter. What follows it decides: two dashes
        // end the body, a line break opens a part, and anything else, such as a longer boundary
        // with the same beginning, makes the body malformed.
        pos += delimiter.size();
        if (body.mid(pos, 2) == "--")
            return parts; // the closing delimiter
        if (body.mid(pos, 2) != "\r\n")
            return std::nullopt;
        pos += 2;
        // A part is its headers, a blank line and its data up to the line break before the next
        // delimiter. A blank line that is missing, or found only beyond that delimiter, means that
        // this part's headers never ended. A body cut off before its closing delimiter fails here
        // too.
        const qsizetype headEnd = body.indexOf("\r\n\r\n", pos);
        const qsizetype next = body.indexOf("\r\n" + delimiter, pos);
        if (headEnd < 0 || next < 0 || headEnd > next)
            return std::nullopt;
        FormPart part;
        // Splitting at the line feed leaves a carriage return on each line, which trimmed()
        // removes. Header names are compared in lower case because they are case-insensitive,
        // while the values keep their case.
        for (const QByteArray &line : body.mid(pos, headEnd - pos).split('\n')) {
            const QByteArray l = line.trimmed();
            if (l.toLower().startsWith("content-disposition:")) {
                // The \b keeps this pattern from matching the end of filename="...", whichever
                // attribute comes first.
                static const QRegularExpression nameRe(QStringLiteral("\\bname=\"([^\"]*)\""));
                static const QRegularExpression fileRe(QStringLiteral("\\bfilename=\"([^\"]*)\""));
                const QString text = QString::fromUtf8(l);
                part.name = nameRe.match(text).captured(1);
                const auto file = fileRe.match(text);
                if (file.hasMatch())
                    part.fileName = file.captured(1);
            } else if (l.toLower().startsWith("content-type:")) {
                part.contentType = l.mid(13).trimmed();
            }
        }
        // The data starts after the four bytes of the blank line and leaves out the line break
        // before the delimiter, which belongs to the delimiter. With headEnd at 80 and next at 100
        // it is the 16 bytes from 84 to 99.
        part.data = body.mid(headEnd + 4, next - headEnd - 4);
        parts.append(part);
        // Steps over that line break only, so pos is on the delimiter again as the loop expects.
        pos = next + 2;
    }
}

// The fields of a form: text parts by name, and the one "avatar" file part.
struct Form {
    QHash<QString, QString> fields;
    std::optional<FormPart> avatar;
    // Tells a form without fields from a body that could not be parsed; callers must test it
    // before they read the rest.
    bool valid = false;
};

Form readForm(const SandboxRequest &request) {
    Form form;
    const auto parts = parseMultipart(request);
    if (!parts)
        return form;
    form.valid = true;
    for (const FormPart &p : *parts) {
        // Files under any other name are dropped without an error. A second avatar part replaces
        // the first, and a repeated text field keeps its last value.
        if (!p.fileName.isNull()) {
            if (p.name == QLatin1String("avatar"))
                form.avatar = p;
        } else {
            form.fields.insert(p.name, QString::fromUtf8(p.data));
        }
    }
    return form;
}

// These codes are the ones stored with accounts; "/social/authorize" takes the share library's
// names instead, so "wxsession" or "sina" is refused here.
bool isSocialPlatform(const QString &platform) {
    return platform == QLatin1String("wx") || platform == QLatin1String("qq") ||
           platform == QLatin1String("wb");
}

bool isMobile(const QString &text) {
    static const QRegularExpression re(QStringLiteral("^1\\d{10}$"));
    return re.match(text).hasMatch();
}

QJsonObject badParameters(const QString &what) {
    return Envelope::error(SandboxSessions::kBadParameters, QStringLiteral("参数错误: %1").arg(what));
}

QJsonObject sessionInvalid() {
    return Envelope::error(SandboxSessions::kSessionInvalid, QStringLiteral("登录已失效，请重新登录"));
}

// The checks every passport call starts with: the device headers, and POST.
bool precheck(const SandboxRequest &request, SandboxReply &reply) {
    // On a failed check the answer is already sent, so the caller has to return at once without
    // replying. The method is tested first: a GET without device headers gets the 405, not the
    // missing-device error.
    if (request.method != "POST") {
        reply.sendJson(badParameters(QStringLiteral("method")), 405);
        return false;
    }
    if (!SandboxSessions::hasDeviceHeaders(request)) {
        reply.sendJson(Envelope::error(SandboxSessions::kMissingDevice, QStringLiteral("缺少设备信息")));
        return false;
    }
    return true;
}

// The avatar part as sent by the client: part "avatar", file "avatar.jpg", type image/jpeg.
std::optional<QString> avatarProblem(const Form &form) {
    if (!form.avatar)
        return std::nullopt;
    if (form.avatar->fileName != QLatin1String("avatar.jpg") || form.avatar->contentType != "image/jpeg" ||
        form.avatar->data.isEmpty())
        return QStringLiteral("avatar");
    return std::nullopt;
}

// Copies the profile fields that are present into user and leaves absent ones as they are. Fields
// are written as the checks go along, so user may be half changed when the result is false;
// callers therefore pass a fresh or copied User and drop it on failure. With several bad fields,
// bad names the last one checked, for example age rather than nick_name.
bool applyProfileFields(User &user, const QHash<QString, QString> &fields, QString *bad) {
    bool ok = true;
    if (fields.contains("nick_name")) {
        if (fields["nick_name"].trimmed().isEmpty())
            ok = false, *bad = QStringLiteral("nick_name");
        else
            user.nickName = fields["nick_name"];
    }
    for (const char *key : {"gender", "age"}) {
        if (!fields.contains(key))
            continue;
        bool isNumber = false;
        const qint64 v = fields[key].toLongLong(&isNumber);
        // Both numbers share the range 0 to 200. Text such as "20a" fails the conversion, and so
        // does an empty field.
        if (!isNumber || v < 0 || v > 200) {
            ok = false;
            *bad = QString::fromLatin1(key);
            continue;
        }
        (qstrcmp(key, "gender") == 0 ? user.gender : user.age) = v;
    }
    // An empty detail clears the stored text, whereas an empty avatar_url below is ignored and
    // keeps the current picture.
    if (fields.contains("detail"))
        user.detail = fields["detail"];
    if (fields.contains("avatar_url") && !fields["avatar_url"].isEmpty())
        user.avatar = fields["avatar_url"];
    return ok;
}

// The checks of a call for the logged-in user; none after the refusal was sent.
User *loggedInUser(SandboxSessions &sessions, const SandboxRequest &rq, SandboxReply &reply) {
    // precheck has already answered when it fails; only a failed login check is answered below, so
    // each path replies once.
    if (!precheck(rq, reply))
        return nullptr;
    User *user = sessions.authenticatedUser(rq);
    if (!user)
        reply.sendJson(sessionInvalid());
    return user;
}

QJsonObject bindList(const User &user) {
    QJsonArray rows{QJsonObject{{"platform", ""},
                                {"title", QStringLiteral("手机号")},
                                {"is_bind", !user.mobile.isEmpty()},
                                {"bind_id", user.mobile}}};
    const std::pair<const char *, QString> platforms[] = {
        {"wx", QStringLiteral("微信")}, {"qq", QStringLiteral("QQ")}, {"wb", QStringLiteral("微博")}};
    for (const auto &[code, title] : platforms) {
        // Platforms the user has not bound still get a row, so with the phone the list is four
        // rows long for every user. For a bound one bind_id shows the stored account name, not its
        // openid.
        const bool bound = user.social.contains(QLatin1String(code));
        rows.append(
            QJsonObject{{"platform", QLatin1String(code)},
                        {"title", title},
                        {"is_bind", bound},
                        {"bind_id", bound ? user.social.value(QLatin1String(code)).name : QString()}});
    }
    return {{"bind_list", rows}};
}

// What "/social/authorize" answers next, set by a test control; and a counter for new accounts.
class SocialNext : public QObject {
public:
    // The name is the key by which of() finds the object again, so both strings must stay the same
    // and no other direct child of the server may use it.
    explicit SocialNext(QObject *parent) : QObject(parent) { setObjectName(QStringLiteral("social-next")); }
    static SocialNext &of(SandboxServer &server) {
        if (auto *found =
                server.findChild<SocialNext *>(QStringLiteral("social-next"), Qt::FindDirectChildrenOnly))
            return *found;
        // Created on first use and owned by the server through the parent link, so the stored
        // answer and the counter last from one request to the next.
        return *new SocialNext(&server);
    }
    QJsonObject next;
    int counter = 0;
};

// The stand-in's answer for a login with an outside app: WeChat is the sample WeChat user, QQ and
// Weibo a new account each time.
QJsonObject socialAnswer(const QString &platformName, int serial) {
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // A random 64-bit number in hex. The secret and the refresh token reuse its first and last
    // eight digits, so all three change together from call to call.
    const QString token = QString::number(QRandomGenerator::system()->generate64(), 16);
    QJsonObject account{{"usid", QString()},
                        {"accessToken", token},
                        {"accessSecret", QStringLiteral("secret-") + token.left(8)},
                        {"refreshToken", QStringLiteral("refresh-") + token.right(8)},
                        {"expirationDate", double(now.addSecs(7200).toSecsSinceEpoch())},
                        {"refreshDate", double(now.toSecsSinceEpoch())},
                        {"isFirstOauth", true},
                        {"permissions", QJsonArray{"get_user_info"}}};
    QJsonObject profile;
    if (platformName == QLatin1String("wxsession")) {
        // A fixed openId, so repeated WeChat logins lead to the same account, unlike the branches
        // below.
        account.insert("openId", SandboxSessions::kSampleWechatOpenId);
        account.insert("userName", QStringLiteral("小鱼"));
        account.insert("unionId", QStringLiteral("union-wx-0001"));
        profile = {{"nickname", QStringLiteral("小鱼")},
                   {"headimgurl", QStringLiteral("http://127.0.0.1/static/avatar/wx.png")},
                   {"sex", 1}};
    } else if (platformName == QLatin1String("qq")) {
        // Milliseconds times 100 leave room for the serial: at 1700000000000 ms, serial 3 gives
        // QQ170000000000003. Two calls within one millisecond still differ by their serial.
        account.insert("openId", QStringLiteral("QQ%1").arg(now.toMSecsSinceEpoch() * 100 + serial));
        account.insert("userName", QStringLiteral("QQ玩家"));
        profile = {{"nickname", QStringLiteral("QQ玩家")},
                   {"figureurl_qq_2", QStringLiteral("http://127.0.0.1/static/avatar/qq.png")},
                   {"gender", QStringLiteral("男")},
                   {"year", QString::number(now.date().year() - 26)}};
    } else {
        // This branch leaves openId empty and carries the id in usid, so a client has to look
        // there. The three profiles also word the gender differently: sex 1, gender "男" and gender
        // "f".
        account.insert("openId", QString());
        account.insert("usid", QStringLiteral("wb%1").arg(now.toMSecsSinceEpoch() * 100 + serial));
        account.insert("userName", QStringLiteral("微博达人"));
        profile = {{"name", QStringLiteral("微博达人")},
                   {"avatar_large", QStringLiteral("http://127.0.0.1/static/avatar/wb.png")},
                   {"gender", QStringLiteral("f")}};
    }
    return {{"code", 200}, {"message", QString()}, {"account", account}, {"profile", profile}};
}

// Declared ahead because installPassportRoutes calls it; the definition stands in the second
// unnamed namespace below, which is the same one within this source file.
void installAccountRoutes(SandboxServer &server);

} // namespace

void installPassportRoutes(SandboxServer &server) {
    installAccountRoutes(server);
    SandboxSessions &sessions = SandboxSessions::of(server);
    SandboxHttp &http = server.http();

    http.route(QStringLiteral("/passport/user/login"),
               [&sessions](const SandboxRequest &rq, SandboxReply reply) {
                   if (!precheck(rq, reply))
                       return;
                   const QString mobile = rq.param("mobile");
                   const QString password = rq.param("password");
                   if (mobile.isEmpty() || password.isEmpty())
                       return reply.sendJson(badParameters(QStringLiteral("mobile, password")));
                   User *user = sessions.userByMobile(mobile);
                   // An unknown number and a wrong password get the same answer, so this reply
                   // does not tell which of the two was wrong.
                   if (!user || !SandboxSessions::passwordMatches(*user, password))
                       return reply.sendJson(Envelope::error(SandboxSessions::kWrongPassword,
                                                             QStringLiteral("手机号或密码错误")));
                   reply.sendJson(Envelope::ok(sessions.userAllJson(*user, sessions.issueToken(user->id))));
               });

    // An outside account logs in as the user it belongs to; one that no user has must sign up first.
    http.route(QStringLiteral("/passport/user/thirdLogin"),
               [&sessions](const SandboxRequest &rq, SandboxReply reply) {
                   if (!precheck(rq, reply))
                       return;
                   const QString platform = rq.param("platform");
                   const QString openId = rq.param("openid");
                   if (!isSocialPlatform(platform) || openId.isEmpty() || rq.param("access_token").isEmpty())
                       return reply.sendJson(badParameters(QStringLiteral("platform, openid, access_token")));
                   User *user = sessions.userByOpenId(platform, openId);
                   if (!user)
                       return reply.sendJson(Envelope::error(SandboxSessions::kNewSocialAccount,
                                                             QStringLiteral("请先完善资料"), false));
                   reply.sendJson(Envelope::ok(sessions.userAllJson(*user, sessions.issueToken(user->id))));
               });

    http.route(QStringLiteral("/passport/user/getVerifyCode"),
               [&sessions](const SandboxRequest &rq, SandboxReply reply) {
                   if (!precheck(rq, reply))
                       return;
                   const QString mobile = rq.param("mobile");
                   const QString business = rq.param("business");
                   // business says what the code is for, and later calls check it under the same
                   // value: "1" in signUp, "2" in resetPassword, "5" in mobileBind.
                   if (!isMobile(mobile) || !QStringList{"1", "2", "5"}.contains(business))
                       return reply.sendJson(badParameters(QStringLiteral("mobile, business")));
                   const bool taken = sessions.userByMobile(mobile) != nullptr;
                   // Signing up and binding need a free number, a reset needs a registered one, so
                   // no code is issued for a step that would be refused anyway.
                   if ((business == QLatin1String("1") || business == QLatin1String("5")) && taken)
                       return reply.sendJson(
                           Envelope::error(SandboxSessions::kMobileTaken, QStringLiteral("该手机号已注册")));
                   if (business == QLatin1String("2") && !taken)
                       return reply.sendJson(
                           Envelope::error(SandboxSessions::kUnknownUser, QStringLiteral("该手机号未注册")));
                   sessions.issueSmsCode(mobile, business);
                   reply.sendJson(Envelope::ok());
               });

    http.route(QStringLiteral("/passport/user/verifyCode"),
               [&sessions](const SandboxRequest &rq, SandboxReply reply) {
                   if (!precheck(rq, reply))
                       return;
                   // signUp, resetPassword and mobileBind run this check again with a fixed
                   // business, so success here grants nothing by itself.
                   if (!sessions.checkSmsCode(rq.param("mobile"), rq.param("business"), rq.param("sms_code")))
                       return reply.sendJson(
                           Envelope::error(SandboxSessions::kWrongSmsCode, QStringLiteral("验证码错误")));
                   reply.sendJson(Envelope::ok());
               });

    // A phone sign-up (mobile, password, the checked SMS code), or an outside account's (platform,
    // openid, access_token), which may bring a phone as well.
    http.route(QStringLiteral("/passport/user/signUp"), [&sessions](const SandboxRequest &rq,
                                                                    SandboxReply reply) {
        if (!precheck(rq, reply))
            return;
        const Form form = readForm(rq);
        if (!form.valid)
            return reply.sendJson(badParameters(QStringLiteral("multipart form")));
        const QString mobile = form.fields.value("mobile");
        const QString password = form.fields.value("password");
        const QString platform = form.fields.value("platform");
        // Presence decides, not content: an empty platform field still makes this an outside
        // account and is then refused as an unknown platform.
        const bool social = form.fields.contains("platform");
        const bool wrongBusiness =
            form.fields.contains("business") && form.fields.value("business") != QLatin1String("1");
        // A phone is required without a platform and optional with one. For platform=wx and no
        // mobile, the phone, password and SMS checks are all skipped; once a mobile is sent, all
        // of them apply.
        const bool withPhone = !social || !mobile.isEmpty();
        if (withPhone && (!isMobile(mobile) || password.size() < 6 || wrongBusiness))
            return reply.sendJson(badParameters(QStringLiteral("mobile, password, business")));
        if (social && (!isSocialPlatform(platform) || form.fields.value("openid").isEmpty() ||
                       form.fields.value("access_token").isEmpty()))
            return reply.sendJson(badParameters(QStringLiteral("platform, openid, access_token")));
        if (const auto bad = avatarProblem(form))
            return reply.sendJson(badParameters(*bad));
        if (withPhone && !sessions.checkSmsCode(mobile, QStringLiteral("1"), form.fields.value("sms_code")))
            return reply.sendJson(
                Envelope::error(SandboxSessions::kWrongSmsCode, QStringLiteral("验证码错误")));
        // Asked again although getVerifyCode asked already, since another sign-up may have taken
        // the number between the two calls.
        if (withPhone && sessions.userByMobile(mobile))
            return reply.sendJson(
                Envelope::error(SandboxSessions::kMobileTaken, QStringLiteral("该手机号已注册")));
        if (social && sessions.userByOpenId(platform, form.fields.value("openid")))
            return reply.sendJson(
                Envelope::error(SandboxSessions::kSocialTaken, QStringLiteral("该帐号已注册")));
        // The account is built in a local object and added only after its fields have passed, so a
        // refused sign-up leaves no user behind.
        User fresh;
        if (withPhone) {
            fresh.mobile = mobile;
            sessions.setPassword(fresh, password);
            // The default name is the last four digits, 10000001234 giving "1234". A nick_name in
            // the form replaces it in applyProfileFields, so this has to come first.
            fresh.nickName = mobile.right(4);
        }
        if (social) {
            fresh.thirdPlatform = platform;
            fresh.openId = form.fields.value("openid");
            fresh.social.insert(platform, {fresh.openId, form.fields.value("nick_name")});
        }
        QString bad;
        if (!applyProfileFields(fresh, form.fields, &bad))
            return reply.sendJson(badParameters(bad));
        User &user = sessions.addUser(fresh);
        if (form.avatar)
            sessions.setAvatar(user, form.avatar->data);
        reply.sendJson(Envelope::ok(sessions.userAllJson(user, sessions.issueToken(user.id))));
    });

    http.route(QStringLiteral("/passport/user/resetPassword"),
               [&sessions](const SandboxRequest &rq, SandboxReply reply) {
                   if (!precheck(rq, reply))
                       return;
                   const QString mobile = rq.param("mobile");
                   const QString password = rq.param("password");
                   if (!isMobile(mobile) || password.size() < 6)
                       return reply.sendJson(badParameters(QStringLiteral("mobile, password")));
                   User *user = sessions.userByMobile(mobile);
                   if (!user)
                       return reply.sendJson(
                           Envelope::error(SandboxSessions::kUnknownUser, QStringLiteral("该手机号未注册")));
                   if (!sessions.checkSmsCode(mobile, QStringLiteral("2"), rq.param("sms_code")))
                       return reply.sendJson(
                           Envelope::error(SandboxSessions::kWrongSmsCode, QStringLiteral("验证码错误")));
                   sessions.setPassword(*user, password);
                   sessions.revokeOtherTokens(*user, rq);
                   reply.sendJson(Envelope::ok());
               });

    http.route(QStringLiteral("/passport/user/getUserInfo"),
               [&sessions](const SandboxRequest &rq, SandboxReply reply) {
                   if (!precheck(rq, reply))
                       return;
                   // The caller only needs a valid login; user_id then selects whose profile is
                   // read, which may be someone else's. The token in the answer is left empty even
                   // when callers ask for themselves.
                   if (!sessions.authenticatedUser(rq))
                       return reply.sendJson(sessionInvalid());
                   const User *user = sessions.userById(rq.param("user_id"));
                   if (!user)
                       return reply.sendJson(
                           Envelope::error(SandboxSessions::kUnknownUser, QStringLiteral("用户不存在")));
                   // Another user's login token is never handed out.
                   reply.sendJson(Envelope::ok(sessions.userAllJson(*user, QString())));
               });

    http.route(QStringLiteral("/passport/user/updateUserProfile"),
               [&sessions](const SandboxRequest &rq, SandboxReply reply) {
                   if (!precheck(rq, reply))
                       return;
                   User *user = sessions.authenticatedUser(rq);
                   if (!user)
                       return reply.sendJson(sessionInvalid());
                   const Form form = readForm(rq);
                   if (!form.valid)
                       return reply.sendJson(badParameters(QStringLiteral("multipart form")));
                   if (const auto bad = avatarProblem(form))
                       return reply.sendJson(badParameters(*bad));
                   // Edits go to a copy because applyProfileFields may change some fields before
                   // it finds a bad one; the stored user is replaced only when all have passed.
                   User changed = *user;
                   QString bad;
                   if (!applyProfileFields(changed, form.fields, &bad))
                       return reply.sendJson(badParameters(bad));
                   *user = changed;
                   // Follows the copy back, which would otherwise overwrite anything this sets in
                   // the user.
                   if (form.avatar)
                       sessions.setAvatar(*user, form.avatar->data);
                   reply.sendJson(Envelope::ok(QJsonObject{{"user", SandboxSessions::userJson(*user)}}));
               });

    http.routePrefix(QStringLiteral("/static/upload/avatar/"),
                     [&sessions](const SandboxRequest &rq, SandboxReply reply) {
                         // The last path segment without its four-character ending is the id:
                         // "/static/upload/avatar/17.jpg" gives "17". precheck is not called, so
                         // an image loader needs neither POST nor device headers.
                         QString id = rq.path.section(QLatin1Char('/'), -1);
                         id.chop(4); // ".jpg"
                         const QByteArray jpeg = sessions.avatarBytes(id);
                         if (jpeg.isEmpty())
                             return reply.send("not found", "text/plain", 404);
                         reply.send(jpeg, "image/jpeg");
                     });
}

namespace {

// The bound sign-in methods of the logged-in user, binding a phone or an outside account, the
// stand-in's outside apps, and the SMS test control.
void installAccountRoutes(SandboxServer &server) {
    SandboxSessions &sessions = SandboxSessions::of(server);
    SandboxHttp &http = server.http();

    http.route(QStringLiteral("/passport/user/getBindList"),
               [&sessions](const SandboxRequest &rq, SandboxReply reply) {
                   if (const User *user = loggedInUser(sessions, rq, reply))
                       reply.sendJson(Envelope::ok(bindList(*user)));
               });

    http.route(QStringLiteral("/passport/user/mobileBind"),
               [&sessions](const SandboxRequest &rq, SandboxReply reply) {
                   User *user = loggedInUser(sessions, rq, reply);
                   if (!user)
                       return;
                   const QString mobile = rq.param("mobile");
                   const QString password = rq.param("password");
                   if (!isMobile(mobile) || password.size() < 6)
                       return reply.sendJson(badParameters(QStringLiteral("mobile, password")));
                   // This call does not replace a phone that is already bound. That the new number
                   // is free is a separate check below, which answers with the same error code but
                   // another text.
                   if (!user->mobile.isEmpty())
                       return reply.sendJson(Envelope::error(SandboxSessions::kMobileTaken,
                                                             QStringLiteral("该帐号已绑定手机")));
                   if (sessions.userByMobile(mobile))
                       return reply.sendJson(
                           Envelope::error(SandboxSessions::kMobileTaken, QStringLiteral("该手机号已注册")));
                   if (!sessions.checkSmsCode(mobile, QStringLiteral("5"), rq.param("sms_code")))
                       return reply.sendJson(
                           Envelope::error(SandboxSessions::kWrongSmsCode, QStringLiteral("验证码错误")));
                   user->mobile = mobile;
                   sessions.setPassword(*user, password);
                   reply.sendJson(Envelope::ok(bindList(*user)));
               });

    http.route(QStringLiteral("/passport/user/thirdBind"),
               [&sessions](const SandboxRequest &rq, SandboxReply reply) {
                   User *user = loggedInUser(sessions, rq, reply);
                   if (!user)
                       return;
                   const QString platform = rq.param("platform");
                   const QString openId = rq.param("openid");
                   if (!isSocialPlatform(platform) || openId.isEmpty() || rq.param("access_token").isEmpty())
                       return reply.sendJson(badParameters(QStringLiteral("platform, openid, access_token")));
                   const User *owner = sessions.userByOpenId(platform, openId);
                   // Binding an account the user already has is allowed and just refreshes its
                   // stored name; only another owner leads to a refusal.
                   if (owner && owner->id != user->id)
                       return reply.sendJson(Envelope::error(SandboxSessions::kSocialTaken,
                                                             QStringLiteral("该帐号已绑定其他用户")));
                   // One account per platform: binding a second wx account replaces the first. The
                   // name stored here is what bindList shows as bind_id.
                   user->social.insert(platform, {openId, rq.param("nick_name")});
                   reply.sendJson(Envelope::ok(bindList(*user)));
               });

    // The outside apps' authorisation: {platform} as the share library names it.
    http.route(QStringLiteral("/social/authorize"), [&server](const SandboxRequest &rq, SandboxReply reply) {
        const QString platform = rq.param("platform");
        // Returns before the pending answer is read, so a wrong platform neither uses it up nor
        // raises the counter.
        if (!QStringList{"wxsession", "qq", "sina"}.contains(platform))
            return reply.sendJson(badParameters(QStringLiteral("platform")));
        SocialNext &next = SocialNext::of(server);
        QJsonObject answer = socialAnswer(platform, ++next.counter);
        for (const char *part : {"account", "profile"}) {
            // Test overrides are laid over the generated answer key by key: a stored {"account":
            // {"openId": "x"}} changes openId and keeps the token and the rest. toObject() gives a
            // copy, so the merged object has to be inserted back.
            QJsonObject merged = answer.value(QLatin1String(part)).toObject();
            const QJsonObject given = next.next.value(QLatin1String(part)).toObject();
            for (auto it = given.constBegin(); it != given.constEnd(); ++it)
                merged.insert(it.key(), it.value());
            answer.insert(QLatin1String(part), merged);
        }
        // These two are replaced whole, and only if given. They sit inside the data of an ok
        // envelope, so a simulated failure still arrives as a successful call.
        for (const char *key : {"code", "message"})
            if (next.next.contains(QLatin1String(key)))
                answer.insert(QLatin1String(key), next.next.value(QLatin1String(key)));
        // Clearing makes the override valid for one call; the following one gets the built-in
        // answer again.
        next.next = {};
        reply.sendJson(Envelope::ok(answer));
    });

    // POST {code?, message?, account?, profile?}: the next authorisation's answer, once.
    http.route(QStringLiteral("/sandbox/social/next"),
               [&server](const SandboxRequest &rq, SandboxReply reply) {
                   // A body that is not a JSON object gives an empty one, so posting nothing drops
                   // a pending override. A new post replaces the former one whole; the two are not
                   // merged.
                   const QJsonObject body = QJsonDocument::fromJson(rq.body).object();
                   SocialNext::of(server).next = body;
                   reply.sendJson(Envelope::ok(body));
               });

    // GET ?mobile=&business=: the SMS code the stand-in "sent".
    http.route(QStringLiteral("/sandbox/sms"), [&sessions](const SandboxRequest &rq, SandboxReply reply) {
        const QString code = sessions.smsCode(rq.param("mobile"), rq.param("business"));
        // Tests isNull() rather than isEmpty(): null is taken as the sign that there is no code
        // for this number and business.
        if (code.isNull())
            return reply.sendJson(
                Envelope::error(SandboxSessions::kUnknownUser, QStringLiteral("未发送验证码")));
        reply.sendJson(Envelope::ok(QJsonObject{{"sms_code", code}}));
    });
}

} // namespace
