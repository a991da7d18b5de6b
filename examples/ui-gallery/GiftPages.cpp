// Gallery pages for the gift flashes and the watching reward: two lanes over a dark room in the
// inline look, with a nameless gift and a long nick name; the reward counting, claimable (shaking)
// and finished, in the portrait and the full-screen looks. The gift panels need a room's list
// from the stand-in service; scripts/screenshots takes their pictures.
#include "GalleryPages.h"

#include "app/im/RCRichMessage.h"
#include "app/im/RichMessageExtra.h"
#include "app/im/ZVRichMessageGiftAction.h"
#include "app/net/ZVJSONMapper.h"
#include "interaction/gift/GiftFlashPanelView.h"
#include "interaction/reward/WatchingRewardModel.h"
#include "interaction/reward/ZVWatchingRewardView.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/View.h"

namespace {

// Feeds hand-made data to the gift flash panel and the reward view, so neither page needs a live
// room. giftLine nests a gift action in an extra and the extra in a message, the form the flash
// panel takes. The reward helper maps a JSON state to a model, gives it to a new view and starts
// that view. Both pages sit on the same dark background from roomPage, and their lambdas run only
// when a page is made.
const QRectF kPage(0, 0, 375, 603);

ui::View *roomPage(QWidget *parent) {
    auto *v = new ui::View(parent);
    v->setBackgroundColor(QColor(34, 34, 40));
    ui::setFrame(v, kPage);
    return v;
}

std::shared_ptr<RCRichMessage> giftLine(const QString &sender, const QString &gift) {
    auto action = ZVRichMessageGiftAction::actionWithJSON(
        QJsonObject{{"animate", 2},
                    {"gift", QJsonObject{{"name", gift}}},
                    {"from_user", QJsonObject{{"nick_name", sender}}}});
    auto extra = std::make_shared<RichMessageExtra>();
    extra->setGiftAction(action);
    auto line = RCRichMessage::messageWithContent(gift);
    line->setMessageExtra(extra);
    return line;
}

ZVWatchingRewardView *reward(QWidget *parent, qreal x, qint64 look, const QJsonObject &state) {
    auto *view = new ZVWatchingRewardView(parent);
    ui::setFrame(view, QRectF(x, 420, ZVWatchingRewardView::kWidth, ZVWatchingRewardView::kHeight));
    // Look and model are both set before startService(), so the view starts with its state
    // complete.
    view->setUIStatus(look);
    view->setConfigModel(ZVJSONMapper::modelWithJSON<WatchingRewardModel>(state));
    view->startService();
    return view;
}

const gallery::Register
    flashes(QStringLiteral("gift-flash"), QStringLiteral("礼物飘屏"), [](QWidget *parent) {
        ui::View *page = roomPage(parent);
        auto *panel = new GiftFlashPanelView(QRectF(0, 120, 270, 130), page);
        // Three gifts for two lanes, one more than can have a lane of its own. The second has a
        // long sender and an empty gift name.
        for (const auto &line : {giftLine(QStringLiteral("小柚子"), QStringLiteral("火箭")),
                                 giftLine(QStringLiteral("一个名字特别特别长的观众朋友"), QString()),
                                 giftLine(QStringLiteral("下一位"), QStringLiteral("游艇"))}) {
            panel->addFlashMessage(line);
            panel->checkFlahMessage();
        }
        return page;
    });

const gallery::Register
    rewards(QStringLiteral("watching-reward"), QStringLiteral("观看奖励"), [](QWidget *parent) {
        ui::View *page = roomPage(parent);
        auto *caption = new ui::Label(QStringLiteral("倒计时 · 可领取 · 已领完（竖屏、全屏）"), page);
        caption->setTextColor(Qt::white);
        caption->setPixelFont(13);
        ui::setFrame(caption, QRectF(16, 380, 343, 20));
        // The state follows from next_time against server_time: 1125 - 1000 leaves 125 to count,
        // while equal values in the next object leave nothing.
        const QJsonObject counting{
            {"enable", true}, {"next_time", 1125}, {"reward_value", 10}, {"server_time", 1000}};
        const QJsonObject due{
            {"enable", true}, {"next_time", 1000}, {"reward_value", 10}, {"server_time", 1000}};
        const QJsonObject over{{"enable", false}};
        qreal x = 16;
        // x runs on across both looks, giving 16, 74 and 132 for look 0, then 190, 248 and 306 for
        // look 1.
        for (qint64 look : {0, 1})
            for (const QJsonObject &state : {counting, due, over}) {
                reward(page, x, look, state);
                x += 58;
            }
        return page;
    });

} // namespace
