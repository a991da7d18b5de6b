// The stand-in's memory across restarts (in process and as the zorv-sandbox program) and its
// request lines on standard error.
#include "Fetch.h"

#include "sandbox/SandboxServer.h"
#include "sandbox/SandboxSessions.h"
#include "sandbox/SandboxState.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using sandboxtest::Fetched;
using sandboxtest::Headers;
using sandboxtest::post;

namespace {

const Headers kDevice{{"dev_id", "d1"}, {"X-ZORV-DEV", "d1"}, {"X-ZORV-V", "i-1.0.0-1"}};

// What a login leaves in a client's hands. headers() repeats the device headers and adds the token
// under both of its header names, with the user id.
struct Login {
    QString userId;
    QString token;
    Headers headers() const {
        Headers h = kDevice;
        h["token"] = h["X-ZORV-TOKEN"] = token.toUtf8();
        h["acc_id"] = userId.toUtf8();
        return h;
    }
};

// A failed login gives empty strings, since a missing key reads as an empty object or string;
// callers check the token for emptiness.
Login logIn(const QString &base) {
    const QJsonObject data =
        post(base + "/passport/user/login",
             {{"mobile", SandboxSessions::kSampleMobile}, {"password", SandboxSessions::kSamplePassword}},
             kDevice)
            .json()
            .value("data")
            .toObject();
    return {data["user"].toObject()["id"].toString(), data["token"].toObject()["id"].toString()};
}

// The envelope code of asking for one's own profile: 0 while the session holds.
int sessionCode(const QString &base, const Login &login) {
    // An answer without an error field reads as -1, so it can't pass for a session that holds.
    return post(base + "/passport/user/getUserInfo", {{"user_id", login.userId}}, login.headers())
        .json()
        .value("error")
        .toInt(-1);
}

// The caller owns the server: letting the pointer go out of scope ends that run before the next
// one opens the same file.
std::unique_ptr<SandboxServer> startWithState(const QString &file, bool fresh) {
    auto server = std::make_unique<SandboxServer>();
    server->useStateFile(file, fresh);
    EXPECT_TRUE(server->start());
    return server;
}

// zorv-sandbox as a process, with its ports line read back.
struct Program {
    QProcess process;
    QString base;
    bool start(const QStringList &args) {
        process.start(QStringLiteral(ZORV_SANDBOX_PROGRAM), args);
        if (!process.waitForStarted(10000))
            return false;
        // Output may arrive in pieces, so this waits for a whole line; a program that exits or
        // stays silent for ten seconds makes start() return false.
        while (!process.canReadLine())
            if (!process.waitForReadyRead(10000))
                return false;
        const QJsonObject ports = QJsonDocument::fromJson(process.readLine()).object();
        base = QStringLiteral("http://127.0.0.1:%1").arg(ports.value("http").toInt());
        return ports.value("http").toInt() > 0;
    }
    // A killed process gets no chance to save on its way out, so what the next run finds was
    // written before. Standard error is read after the exit, when the log has come to its end.
    QByteArray kill() {
        process.kill();
        process.waitForFinished(10000);
        return process.readAllStandardError();
    }
};

} // namespace

TEST(SandboxState, SessionsAndUserDataSurviveARestartAndFreshForgetsThem) {
    QTemporaryDir dir;
    const QString file = dir.filePath("state.json");
    Login login;
    {
        auto server = startWithState(file, false);
        login = logIn(server->baseUrl());
        ASSERT_FALSE(login.token.isEmpty());
        // A value outside the login itself, so the restart is tested for user data as well as for
        // sessions.
        SandboxState::of(*server).setUserValue(login.userId, "follows", QJsonArray{"20001"});
        EXPECT_TRUE(SandboxState::of(*server).save());
    }
    // The file holds neither the password nor the token as they were sent, and only its owner reads it.
    QFile saved(file);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray bytes = saved.readAll();
    EXPECT_FALSE(bytes.contains(SandboxSessions::kSamplePassword.toUtf8()));
    EXPECT_FALSE(bytes.contains(login.token.toUtf8()));
    EXPECT_EQ(saved.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);

    {
        auto server = startWithState(file, false);
        EXPECT_EQ(sessionCode(server->baseUrl(), login), 0);
        EXPECT_EQ(SandboxState::of(*server).userValue(login.userId, "follows"), QJsonArray{"20001"});
        EXPECT_NE(logIn(server->baseUrl()).token, login.token); // the password still works
    }
    {
        // The file is still there from the earlier runs, so the rejected token comes from the
        // fresh flag and not from a missing file.
        auto server = startWithState(file, true);
        EXPECT_EQ(sessionCode(server->baseUrl(), login), SandboxSessions::kSessionInvalid);
        EXPECT_TRUE(SandboxState::of(*server).user(login.userId).isEmpty());
        EXPECT_FALSE(logIn(server->baseUrl()).token.isEmpty());
    }
    // In process without a state file nothing is written.
    QFile::remove(file);
    {
        SandboxServer server;
        ASSERT_TRUE(server.start());
        // The login is what there would be to write. The file was removed just before, so finding
        // it afterwards would mean this server wrote it.
        logIn(server.baseUrl());
    }
    EXPECT_FALSE(QFile::exists(file));
}

TEST(SandboxState, AWriteCutShortLeavesThePreviousStateAndADamagedFileStartsEmpty) {
    QTemporaryDir dir;
    const QString file = dir.filePath("state.json");
    Login login;
    {
        auto server = startWithState(file, false);
        // There is no explicit save() here: the check after the restart passes only if the server
        // stores the login by itself, at the latest when it is destroyed.
        login = logIn(server->baseUrl());
    }
    // What a kill between writing and renaming leaves: a partial temporary file beside it.
    QFile leftover(file + ".Ab12Cd");
    ASSERT_TRUE(leftover.open(QIODevice::WriteOnly));
    // The JSON stops inside a user entry. The login must still come from state.json, whatever lies
    // next to it.
    leftover.write(R"({"version":1,"sections":{"sessions":{"users":[{"id":)");
    leftover.close();
    {
        auto server = startWithState(file, false);
        EXPECT_EQ(sessionCode(server->baseUrl(), login), 0);
    }

    QFile damaged(file);
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Cut in the middle of a key, so the file doesn't parse. The server must start all the same,
    // with the old token unknown.
    damaged.write("{\"version\":1,\"sect");
    damaged.close();
    auto server = startWithState(file, false);
    EXPECT_EQ(sessionCode(server->baseUrl(), login), SandboxSessions::kSessionInvalid);
    EXPECT_FALSE(logIn(server->baseUrl()).token.isEmpty()); // the sample user is back
}

TEST(SandboxState, TheProgramKeepsItsSessionThroughAKillAndLogsRequestsWithoutSecrets) {
    QTemporaryDir dir;
    Program first;
    ASSERT_TRUE(first.start({"--data", dir.path(), "--fresh", "--log"}));
    const Login login = logIn(first.base);
    ASSERT_FALSE(login.token.isEmpty());
    // Puts a phone number and a code, and the next call the session token, into query strings,
    // where a log of full URLs would show them.
    post(first.base + "/passport/user/getVerifyCode?mobile=13800000000&code=246810", {}, kDevice);
    sandboxtest::fetch(first.base + "/api/hotwar?token=" + login.token);
    const QByteArray lines = first.kill();

    // In the second entry the status follows the path directly, though the request went out with
    // ?token= after it: a logged query string would break the match. The trailing space marks the
    // end of the status.
    const QList<QByteArray> expected = {"POST /passport/user/login 200 ", "GET /api/hotwar 200 "};
    for (const QByteArray &line : expected)
        EXPECT_TRUE(lines.contains(line)) << lines.constData();
    // The password travelled in the login body, the other three in query strings, so both places
    // are covered.
    for (const QByteArray &secret : {SandboxSessions::kSamplePassword.toUtf8(), login.token.toUtf8(),
                                     QByteArray("246810"), QByteArray("13800000000")})
        EXPECT_FALSE(lines.contains(secret)) << secret.constData();

    Program second;
    // Same data directory without --fresh, so the session has to come from disk.
    ASSERT_TRUE(second.start({"--data", dir.path()}));
    EXPECT_EQ(sessionCode(second.base, login), 0);
    second.kill();

    Program third;
    ASSERT_TRUE(third.start({"--data", dir.path(), "--fresh"}));
    EXPECT_EQ(sessionCode(third.base, login), SandboxSessions::kSessionInvalid);
    third.kill();
}
