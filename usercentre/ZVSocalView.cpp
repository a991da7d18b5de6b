/*
 * Runs the share sheet, a single view that is moved onto the key window and reused for portrait
 * and landscape. Every way of opening it ends in show(), which stores the record and the
 * completion block, builds the container for that orientation if needed and slides it in. A tapped
 * button's info map selects, by its "type", a share, a copy or a report, after which the sheet
 * closes. Closing runs the stored block at most once, and a serial number keeps the end of an old
 * closing animation from touching a newer sheet. Successful shares are reported back to the
 * service.
 */
#include "usercentre/ZVSocalView.h"

#include "app/GlobalAppService.h"
#include "app/TipManager.h"
#include "app/net/IdsFeedItem.h"
#include "app/net/ZVHTTPAPIManager.h"
#include "app/util/StringUtil.h"
#include "app/util/ZVLogging.h"
#include "platform/image/ImageLoader.h"
#include "platform/share/ShareService.h"
#include "platform/ui/controllers/AlertView.h"
#include "platform/ui/system/Application.h"
#include "platform/ui/system/Clipboard.h"
#include "platform/ui/system/Window.h"
#include "platform/ui/views/Animator.h"
#include "platform/ui/views/Button.h"
#include "room/LivingRoomViewModel.h"
#include "usercentre/AnchorResources.h"
#include "usercentre/SharedButton.h"
#include "usercentre/WeiXinCtr.h"
#include "usercentre/ZVAnchorViewController.h"
#include "usercentre/ZVShareModel.h"

#include <QDebug>
#include <QMouseEvent>

#include <cmath>

namespace {

// Takes plain UTF-8 literals, since the titles are partly Chinese. "type" is the value
// didClickOnItem() branches on, so a new type needs a branch there as well.
QVariantMap item(const char *image, const char *title, const char *type) {
    return {{QStringLiteral("image"), QString::fromUtf8(image)},
            {QStringLiteral("title"), QString::fromUtf8(title)},
            {QStringLiteral("type"), QString::fromUtf8(type)}};
}

QRectF screenBounds() {
    return ui::Screen::mainScreen().bounds();
}

} // namespace

ZVSocalView &ZVSocalView::manager() {
    // Made and built on first use. It sits on the key window, so it goes when that window goes
    // (a test's window): the next call makes it again.
    static QPointer<ZVSocalView> view;
    if (!view)
        view = new ZVSocalView;
    return *view;
}

// Only the shadow is made here. The button containers wait for the first show in their
// orientation, as their frames depend on the screen size and the item list.
ZVSocalView::ZVSocalView() : ui::View(nullptr) {
    initAnchorResources();
    customInitUI();
    hide();
}

void ZVSocalView::customInitUI() {
    m_shadowImageView = new ui::View(this);
    m_shadowImageView->setBackgroundColor(Qt::black);
    m_shadowImageView->setAlpha(0.2);
    // Presses on the dimmed area fall through to this view, whose mousePressEvent() closes the
    // sheet.
    m_shadowImageView->setAttribute(Qt::WA_TransparentForMouseEvents);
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

// The order here is the order of the buttons. Apps that are not installed are left out, while copy
// and report are always there, so the list holds 2 to 6 items.
QList<QVariantMap> ZVSocalView::confiureShowSocalItem() const {
    QList<QVariantMap> items;
    if (isQQInstalled())
        items << item("room_share_qq", "QQ", "telentqq");
    if (isWechatInstalled()) {
        items << item("room_share_friend", "朋友圈", "wechattimeline");
        items << item("room_share_weixin", "微信好友", "wechat");
    }
    if (isWeiboInstalled())
        items << item("room_share_weibo", "微博", "weibo");
    items << item("room_share_link", "复制链接", "room_share_link");
    items << item("room_share_report", "举报", "sharereport");
    return items;
}

// Rounds up to full rows of four: 4 items give (4 + 3) / 4 = 1 row, 5 or 6 items give 2. The
// cancel bar is added below them.
qreal ZVSocalView::portraitHeight(int itemCount) {
    const int rows = (itemCount + 3) / 4;
    return rows * kRowHeight + kCancelHeight;
}

// Shares the width equally but never goes above kLandscapeButtonWidth: 6 items on 600 get at most
// 100 each. The test for zero items avoids a division by zero.
qreal ZVSocalView::landscapeButtonWidth(qreal width, int itemCount) {
    return itemCount > 0 ? std::min(width / itemCount, kLandscapeButtonWidth) : kLandscapeButtonWidth;
}

// Centres the row by halving what the buttons leave free. When they share the full width nothing
// is left and the result is 0.
qreal ZVSocalView::landscapeFirstLeft(qreal width, int itemCount) {
    return (width - itemCount * landscapeButtonWidth(width, itemCount)) / 2;
}

// The separator appears only between two non-empty parts: "a" and "b" with a blank give "a b",
// while "a" and an empty string give just "a".
QString ZVSocalView::joinPresent(const QString &a, const QString &b, const QString &separator) {
    if (a.isEmpty() && b.isEmpty())
        return {};
    if (a.isEmpty())
        return b;
    if (b.isEmpty())
        return a;
    return a + separator + b;
}

// Empty until that orientation has been shown once. The cancel button is not found, because it
// sits one level deeper, in the bar.
QList<SharedButton *> ZVSocalView::buttons(bool landscape) const {
    QWidget *container = landscape ? m_landscapeContainerView : m_protraitContainerView;
    return container ? container->findChildren<SharedButton *>(QString(), Qt::FindDirectChildrenOnly)
                     : QList<SharedButton *>();
}

void ZVSocalView::resetForTesting() {
    delete m_protraitContainerView;
    delete m_landscapeContainerView;
    m_protraitContainerView = m_landscapeContainerView = nullptr;
    // The flags have to fall together with the containers: show() goes by the flags and would
    // otherwise use a null container.
    m_portraitBuilt = m_landscapeBuilt = false;
    m_completionBlock = nullptr;
    m_shareModel = nullptr;
    m_roomViewModel = nullptr;
    hide();
}

void ZVSocalView::buildPortrait(const QList<QVariantMap> &items) {
    const qreal w = screenBounds().width();
    m_portraitHeight = portraitHeight(int(items.size()));
    m_protraitContainerView = new ui::View(this);
    m_protraitContainerView->setBackgroundColor(Qt::white);
    // Starts just below the screen's lower edge; show() slides it up from there.
    m_protraitContainerView->setFrame(QRectF(0, screenBounds().height(), w, m_portraitHeight));
    for (int i = 0; i < items.size(); ++i) {
        auto *button = new SharedButton(m_protraitContainerView);
        // Column is i % 4 and row is i / 4. On a width of 400, item 5 lands at x = 100 in the
        // second row; the 10 is space above the buttons.
        ui::setFrame(button, QRectF(w / 4 * (i % 4), (i / 4) * kRowHeight + 10, w / 4, kRowHeight));
        button->setInfo(items.at(i));
        connect(button, &ui::Button::touchUpInside, this, [this, button] { shareBtnTaped(button); });
    }
    auto *line = new ui::View(QRectF(0, m_portraitHeight - kCancelHeight, w, 0.5), m_protraitContainerView);
    line->setBackgroundColor(QColor(225, 225, 225));
    auto *bar =
        new ui::View(QRectF(0, m_portraitHeight - kCancelHeight, w, kCancelHeight), m_protraitContainerView);
    bar->setBackgroundColor(QColor(248, 248, 248));
    // The bar was created after the line and covers the same top edge, so the line has to be
    // raised to stay visible.
    line->raise();
    auto *cancel = new ui::Button(bar);
    cancel->setTitle(QStringLiteral("取消"));
    cancel->setTitleColor(QColor(76, 76, 76));
    cancel->setPixelFont(17, true);
    ui::setFrame(cancel, QRectF(0, 0, w, kCancelHeight));
    connect(cancel, &ui::Button::touchUpInside, this, &ZVSocalView::tappedCancel);
}

void ZVSocalView::buildLandscape(const QList<QVariantMap> &items) {
    const QRectF screen = screenBounds();
    m_landscapeContainerView = new ui::View(this);
    // Starts with no height at the lower edge and grows to the whole screen in show(). The buttons
    // below are therefore centred on the screen height, not on the container's present height.
    m_landscapeContainerView->setFrame(QRectF(0, screen.height(), screen.width(), 0));
    const int n = int(items.size());
    const qreal b = landscapeButtonWidth(screen.width(), n), x0 = landscapeFirstLeft(screen.width(), n);
    for (int i = 0; i < n; ++i) {
        auto *button = new SharedButton(m_landscapeContainerView);
        ui::setFrame(button, QRectF(x0 + b * i, (screen.height() - kRowHeight) / 2, b, kRowHeight));
        button->setInfo(items.at(i));
        // This container gets no background of its own, so the titles stand on the dark shadow.
        button->titleLabel()->setTextColor(Qt::white);
        connect(button, &ui::Button::touchUpInside, this, [this, button] { shareBtnTaped(button); });
    }
}

void ZVSocalView::show(const std::shared_ptr<ZVShareModel> &model, std::function<void()> completionBlock,
                       bool landscape) {
    // A block given to an earlier show never runs after this one.
    ++m_showSerial;
    // The old block is dropped, not run. The serial has to change before the animations are
    // removed, so that a closing callback arriving from here on returns early instead of hiding
    // the new sheet.
    m_completionBlock = nullptr;
    m_isShowingLandScapeView = false;
    // Both containers are put away, as the previous show may have used the other orientation.
    for (ui::View *container : {m_protraitContainerView, m_landscapeContainerView})
        if (container) {
            ui::Animator::removeAllAnimations(container);
            container->hide();
        }
    ui::Animator::removeAllAnimations(this);
    ui::Animator::removeAllAnimations(m_shadowImageView);

    m_isShowingLandScapeView = landscape;
    m_shareModel = model;
    m_completionBlock = std::move(completionBlock);
    const QList<QVariantMap> items = confiureShowSocalItem();
    const QRectF screen = screenBounds();
    ui::Window *window = ui::Application::shared().keyWindow();
    if (!window)
        return; // no screen to show on
    if (parentWidget() != window)
        setParent(window);
    setFrame(QRectF(0, 0, screen.width(), screen.height()));
    // Each container is built once and then kept; later shows only reset its frame.
    if (landscape && !m_landscapeBuilt) {
        buildLandscape(items);
        m_landscapeBuilt = true;
    } else if (!landscape && !m_portraitBuilt) {
        buildPortrait(items);
        m_portraitBuilt = true;
    }
    ui::View *container = landscape ? m_landscapeContainerView : m_protraitContainerView;
    container->show();
    // Closing leaves the container wherever its animation took it, so the start position is set
    // anew each time. The view's alpha is restored below for the same reason, since tappedCancel()
    // fades it to 0.
    container->setFrame(QRectF(0, screen.height(), screen.width(), landscape ? 0 : m_portraitHeight));
    setAlpha(1);
    m_shadowImageView->setAlpha(0);
    m_shadowImageView->setFrame(bounds());
    // Qualified, because the show() of this class hides the inherited one.
    ui::View::show();
    raise();
    // Portrait covers only the sheet's own height: with a screen of 800 and a sheet of 250 it
    // slides from y = 800 to y = 550. Landscape fills the whole view.
    const QRectF target =
        landscape ? bounds()
                  : QRectF(0, screen.height() - m_portraitHeight, screen.width(), m_portraitHeight);
    ui::Animator::animate(landscape ? 0.75 : 0.25,
                          {ui::Change::alphaTo(m_shadowImageView, landscape ? 0.8 : 0.2),
                           ui::Change::frameTo(container, target)});
}

void ZVSocalView::showPortraitWithModel(const std::shared_ptr<ZVShareModel> &model,
                                        std::function<void()> completionBlock) {
    show(model, std::move(completionBlock), false);
}

void ZVSocalView::showLandscapeWithModel(const std::shared_ptr<ZVShareModel> &model,
                                         std::function<void()> completionBlock) {
    show(model, std::move(completionBlock), true);
}

// The room has to be remembered for two later uses: it supplies the share record when none was
// given, and it names the anchor for a report.
void ZVSocalView::showPortraitWithShareModel(const std::shared_ptr<ZVShareModel> &model,
                                             LivingRoomViewModel *roomInfo,
                                             std::function<void()> completionBlock) {
    m_roomViewModel = roomInfo;
    showPortraitWithModel(model, std::move(completionBlock));
}

void ZVSocalView::showLandscapeWithShareModel(const std::shared_ptr<ZVShareModel> &model,
                                              LivingRoomViewModel *roomInfo,
                                              std::function<void()> completionBlock) {
    m_roomViewModel = roomInfo;
    showLandscapeWithModel(model, std::move(completionBlock));
}

// The block is moved out and the member cleared before the call, so a block that opens the sheet
// again can store a new one without losing it. The explicit null is needed because a moved-from
// std::function has an unspecified value.
void ZVSocalView::runCompletionOnce() {
    std::function<void()> block = std::move(m_completionBlock);
    m_completionBlock = nullptr;
    if (block)
        block();
}

// Closes at once without a fade, so the completion block has already run when this returns.
void ZVSocalView::dismiss() {
    ui::Animator::removeAllAnimations(this);
    hide();
    runCompletionOnce();
}

void ZVSocalView::tappedCancel() {
    const QRectF screen = screenBounds();
    const QRectF away(0, screen.height(), screen.width(), 0);
    std::vector<ui::Change> changes{ui::Change::alphaTo(this, 0)};
    // Either container may not have been built yet, hence the null check.
    for (ui::View *container : {m_protraitContainerView, m_landscapeContainerView})
        if (container)
            changes.push_back(ui::Change::frameTo(container, away));
    // Captured by value to recognise this closing later. If the sheet closes with serial 4 and is
    // shown again meanwhile, the member is 5 and the callback leaves the new sheet alone.
    const quint64 serial = m_showSerial;
    ui::Animator::animate(m_isShowingLandScapeView ? 0.75 : 0.25, changes, [this, serial](bool) {
        if (serial != m_showSerial)
            return; // a newer show took the sheet over meanwhile
        runCompletionOnce();
        hide();
    });
}

void ZVSocalView::mousePressEvent(QMouseEvent *e) {
    e->accept();
    tappedCancel();
}

// The action comes first and the closing after it. The sheet closes even when the button carries
// no info or there was nothing to share.
void ZVSocalView::shareBtnTaped(SharedButton *button) {
    if (!button)
        return;
    const QVariantMap info = button->info();
    if (!info.isEmpty())
        didClickOnItem(info);
    tappedCancel();
}

void ZVSocalView::didClickOnItem(const QVariantMap &item) {
    // The room's record is stored in the member, not just used here, because post() and
    // handleShareResponse() take the address from there.
    if (!m_shareModel && m_roomViewModel)
        m_shareModel = m_roomViewModel->shareModel();
    const std::shared_ptr<ZVShareModel> share = m_shareModel;
    if (!share)
        return; // nothing to share, copy or report
    const QString type = item.value(QStringLiteral("type")).toString();
    // An empty address is kept empty, since the branches below use that to decide whether there is
    // a picture.
    const QString picture = share->img().isEmpty() ? QString() : StringUtil::urlEncode(share->img());
    if (type == QLatin1String("wechat") || type == QLatin1String("wechattimeline")) {
        const bool timeline = type == QLatin1String("wechattimeline");
        QVariantMap content{{QStringLiteral("text"), share->subtitle()},
                            {QStringLiteral("url"), share->url()},
                            {QStringLiteral("title"), timeline ? share->subtitle() : share->title()}};
        const QString platform = timeline ? ShareService::kWechatTimeline : ShareService::kWechatSession;
        QPointer<ZVSocalView> self(this);
        // Runs either at once or when the picture has loaded, so it carries its own copy of the
        // content and checks that the view still exists. It is mutable because it adds the image
        // to that copy, and a null image simply adds no key.
        auto send = [self, platform, content](const QPixmap &image) mutable {
            if (!self)
                return;
            if (!image.isNull())
                content.insert(QStringLiteral("image"), image);
            self->post(platform, content);
        };
        if (picture.isEmpty())
            send({});
        else
            ImageLoader::shared().loadImage(QUrl(picture), this, send); // with or without a picture
        return;
    }
    if (type == QLatin1String("weibo") || type == QLatin1String("telentqq")) {
        const bool qq = type == QLatin1String("telentqq");
        // The address follows the subtitle directly, with no separator, and either part may be
        // missing. For Weibo this text is the only place the link appears; QQ gets it as a
        // separate value too.
        QVariantMap content{
            {QStringLiteral("text"), joinPresent(share->subtitle(), share->url(), QString())}};
        if (!picture.isEmpty())
            content.insert(QStringLiteral("image_url"), picture);
        if (qq) {
            content.insert(QStringLiteral("url"), share->url());
            content.insert(QStringLiteral("title"), share->title());
            content.insert(QStringLiteral("qq_message_type"), 0);
        }
        post(qq ? ShareService::kQQ : ShareService::kSina, content);
        return;
    }
    if (type == QLatin1String("room_share_link")) {
        // Only the parts that are there, one blank between them.
        ui::Clipboard::setString(joinPresent(share->subtitle(), share->url(), QStringLiteral(" ")));
        TipManager::showTip(QStringLiteral("复制成功"));
        return;
    }
    // The sheet hands the chosen reason's index to report(). A type that matches no branch does
    // nothing.
    if (type == QLatin1String("sharereport"))
        ZVAnchorViewController::showReportSheet(this, [this](int reason) { report(reason); });
}

void ZVSocalView::report(int reason) {
    const auto anchor = m_roomViewModel ? m_roomViewModel->anchorModel() : nullptr;
    const QString roomId = anchor ? anchor->jump_id() : QString();
    // A report that names no room reports nothing.
    if (roomId.isEmpty() || reason < 0 || reason >= ZVAnchorViewController::reportReasons().size())
        return;
    GlobalAppService::manager().illegalReportWithTargetType(1, roomId, reason + 1);
}

void ZVSocalView::post(const QString &platform, const QVariantMap &content) {
    // The answer tells the service about the record that was shared, whatever shows by then.
    const QString url = m_shareModel ? m_shareModel->url() : QString();
    // The callback holds only the copied address and calls a static method, so it does not depend
    // on the view still existing.
    ShareService::shared().shareToPlatform(
        platform, content, [url](std::optional<ShareService::Error> error) {
            afterShare(error ? error->code : ShareService::kResponseSuccess, url);
        });
}

// Uses the record that is current when the response comes in, while post() fixes the address when
// sending.
void ZVSocalView::handleShareResponse(int responseCode) {
    afterShare(responseCode, m_shareModel ? m_shareModel->url() : QString());
}

// Only a success is reported to the service. Without an address the request still goes out, just
// without the "url" parameter.
void ZVSocalView::afterShare(int responseCode, const QString &url) {
    if (responseCode != ShareService::kResponseSuccess)
        return;
    qCDebug(lcUserCentre) << "分享成功！";
    QVariantMap params;
    if (!url.isEmpty())
        params.insert(QStringLiteral("url"), url);
    ZVHTTPAPIManager::manager().sendRequestWithPath(QStringLiteral("/member/share/after"),
                                                    ZVRequestMethodPOST, params, {}, {});
}
