#include "usercentre/ZVSocalView.h"

#include "platform/share/ShareService.h"
#include "usercentre/WeiXinCtr.h"

ZVSocalView &ZVSocalView::manager() {
    static ZVSocalView view;
    return view;
}

bool ZVSocalView::isWechatInstalled() const {
    return WeiXinCtr::instance().isInstallApp();
}

bool ZVSocalView::isQQInstalled() const {
    return ShareService::shared().isInstalled(ShareService::Platform::QQ);
}

bool ZVSocalView::isWeiboInstalled() const {
    return ShareService::shared().isInstalled(ShareService::Platform::Weibo);
}
