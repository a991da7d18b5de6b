#pragma once

#include "app/session/UserViewModel.h"
#include "platform/foundation/NotificationCenter.h"
#include "sandbox/SandboxServer.h"
#include "sandbox/SandboxSessions.h"

namespace zorvtest {

enum class LoginNotice { Post, Silent };

// Logs the stand-in's sample user in, as a login reply would: a session token of `server` and the
// user's balances, then (unless Silent, for tests whose screens must not react) the login
// notification. Returns the user's id.
inline QString logInSampleUser(SandboxServer &server, LoginNotice notice = LoginNotice::Post) {
    SandboxSessions &sessions = SandboxSessions::of(server);
    const SandboxSessions::User *sample = sessions.userByMobile(SandboxSessions::kSampleMobile);
    auto user = std::make_shared<UserItem>();
    user->setId(sample->id);
    user->setNick_name(sample->nickName);
    user->setCoin(sample->coin);
    user->setCash(sample->cash);
    auto token = std::make_shared<TokenItem>();
    token->setId(sessions.issueToken(sample->id));
    auto record = std::make_shared<UserAllItem>();
    record->setUser(user);
    record->setToken(token);
    UserViewModel::sharedInstance().setCurUserAll(record);
    if (notice == LoginNotice::Post)
        NotificationCenter::defaultCenter().post(UserViewModel::kNotification_DidLogin);
    return sample->id;
}

} // namespace zorvtest
