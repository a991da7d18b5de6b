#pragma once

// The share sheet's questions about the outside apps, which the login sheet and the account screen
// ask as well: which of WeChat, QQ and Weibo are installed.
class ZVSocalView {
public:
    static ZVSocalView &manager();

    bool isWechatInstalled() const;
    bool isQQInstalled() const;
    bool isWeiboInstalled() const;
    bool shouldShowSocialPanel() const { return isWechatInstalled(); }

private:
    ZVSocalView() = default;
};
