// Pictures of the gift panels, the gift flashes and the watching reward for people to look at
// (scripts/screenshots writes them when ZORV_SCREENSHOT_DIR is set).
#include "GiftFixture.h"
#include "Screenshot.h"

#include "tests/ui/Finger.h"

#include "app/im/RichMessageExtra.h"
#include "app/im/ZVRichMessageGiftAction.h"
#include "app/net/ZVJSONMapper.h"
#include "interaction/gift/GiftFlashPanelView.h"
#include "interaction/gift/GiftFlashView.h"
#include "interaction/gift/GiftPortraitCell.h"
#include "interaction/gift/ZVLandGiftView.h"
#include "interaction/gift/ZVPortraitGiftView.h"
#include "interaction/reward/WatchingRewardModel.h"
#include "interaction/reward/ZVWatchingRewardView.h"
#include "platform/ui/controllers/AlertView.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/system/Application.h"
#include "platform/ui/system/Device.h"
#include "platform/ui/system/Window.h"
#include "platform/ui/views/Button.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Images.h"
#include "platform/ui/views/Label.h"

using namespace gifttest;

namespace {

// Uses EXPECT, so a picture that can't be written fails the test but the later ones are still
// taken.
void save(const QString &name) {
    EXPECT_TRUE(zorvtest::saveScreenshot(name)) << name.toStdString();
}

// A stand-in for the room behind the panels: dark, with a caption, and free to turn.
class Backdrop : public ui::ViewController {
public:
    // The test turns the device to landscape halfway through, so the root controller has to agree
    // to rotate.
    bool shouldAutorotate() override { return true; }

protected:
    void loadView() override {
        auto *view = new ui::View;
        view->setBackgroundColor(QColor(30, 36, 48));
        setView(view);
    }
};

// Builds the line through the JSON mapping, which lets the gift's picture and the sender's avatar
// be given as URLs. The banner's caption is made from the gift's name: "火箭" is shown as "送出火箭".
std::shared_ptr<RCRichMessage> giftLine(const QString &sender, const QString &avatar, const QString &gift,
                                        const QString &pic) {
    auto action = ZVRichMessageGiftAction::actionWithJSON(
        QJsonObject{{"animate", 2},
                    {"gift", QJsonObject{{"name", gift}, {"pic", pic}}},
                    {"from_user", QJsonObject{{"nick_name", sender}, {"avatar", avatar}}}});
    auto extra = std::make_shared<RichMessageExtra>();
    extra->setGiftAction(action);
    auto line = RCRichMessage::messageWithContent(gift);
    line->setMessageExtra(extra);
    return line;
}

} // namespace

class GiftScreenshots : public GiftFixture {
protected:
    void SetUp() override {
        GiftFixture::SetUp();
        // The device is shared by the whole process and the test leaves it in landscape. TearDown
        // therefore turns it back, which also happens when an ASSERT ends the test early.
        ui::Device::currentDevice().setOrientation(ui::DeviceOrientation::Portrait);
        window = new ui::Window;
        backdrop = new Backdrop;
        // The window becomes the owner, so deleting it in TearDown takes the backdrop along.
        backdrop->setParent(window);
        window->setRootViewController(backdrop);
        ui::Application::shared().setDelegateWindow(window);
        window->makeKeyAndVisible();
    }
    void TearDown() override {
        ui::Device::currentDevice().setOrientation(ui::DeviceOrientation::Portrait);
        delete window;
        GiftFixture::TearDown();
    }
    // Lets animations and pictures arrive.
    void settle(double seconds = 0.5) {
        // Two kinds of time pass here: the manual clock drives animations and countdowns, while
        // the real 40 ms waits let the event loop receive pictures from the test server. The real
        // wait is about 400 ms whatever the argument; settle(8) only makes each clock step larger,
        // 0.8 s instead of 0.05 s.
        for (int i = 0; i < 10; ++i) {
            clock->advance(seconds / 10);
            QTest::qWait(40);
        }
    }
    GiftPortraitCell *cellNamed(QWidget *panel, const QString &name) {
        // Cells of another page can count as visible to Qt although they are scrolled out of
        // sight, so the cell's centre must also lie inside the panel. Null means the gift is not
        // on the page in view.
        for (auto *cell : panel->findChildren<GiftPortraitCell *>())
            if (cell->isVisible() && cell->giftModel() && cell->giftModel()->name() == name &&
                panel->rect().contains(cell->mapTo(panel, cell->rect().center())))
                return cell;
        return nullptr;
    }
    void tap(QWidget *w) { Finger(window, clock.get()).tap(w->mapTo(window, w->rect().center())); }

    ui::Window *window = nullptr;
    Backdrop *backdrop = nullptr;
};

TEST_F(GiftScreenshots, Screenshots) {
    // Sixteen gifts fill two pages of eight, which the swipe below relies on.
    ASSERT_FALSE(enterRoomWithGifts("10003", 16).isEmpty());
    const QString base = service.server.baseUrl();

    // Portrait panel: the second page with a gift chosen.
    QPointer<ZVPortraitGiftView> portrait = new ZVPortraitGiftView;
    portrait->showWithModel(&model());
    settle();
    tap(cellNamed(portrait, "鲜花"));
    settle();
    EXPECT_TRUE(portrait->isVisible());
    EXPECT_TRUE(cellNamed(portrait, "鲜花")->giftModel()->didSelected());
    EXPECT_TRUE(picturesSomething(cellNamed(portrait, "鲜花")));
    save("gift-portrait-panel");
    // The sheet covers y from 432 to 667, so a drag at 520 lands on the grid. Moving from x 300 to
    // 50 goes to the next page, and the two seconds after it let the grid come to rest.
    Finger(window, clock.get()).drag(QPointF(300, 520), QPointF(-250, 0), 10);
    settle(2);
    tap(cellNamed(portrait, "火箭"));
    settle();
    ASSERT_NE(cellNamed(portrait, "火箭"), nullptr) << "the second page is in sight";
    EXPECT_TRUE(cellNamed(portrait, "火箭")->giftModel()->didSelected());
    save("gift-portrait-panel-page2");
    // Five is too little cash for this gift, so the click raises the recharge alert instead of
    // sending.
    currentUser()->setCash(5);
    portrait->footerView()->sendGiftBtn()->click();
    settle();
    ASSERT_EQ(ui::AlertBase::visibleAlerts().size(), 1);
    EXPECT_EQ(ui::AlertBase::visibleAlerts().constFirst()->title(), ZVGiftPanelView::kRechargeAlertTitle);
    save("gift-recharge-alert");
    // Button 0 declines recharging and leaves the panel open, hence the separate dismiss.
    for (ui::AlertBase *alert : ui::AlertBase::visibleAlerts())
        alert->clickButtonAtIndex(0);
    portrait->dismiss();
    settle();

    // The flashes, inline portrait look, and the reward counting beside them.
    auto *flashes = new GiftFlashPanelView(QRectF(0, 667 / 2 - 20, 270, 130), backdrop->view());
    // A child added to a parent that is already visible stays hidden until it is shown explicitly.
    flashes->show();
    auto *reward = new ZVWatchingRewardView(backdrop->view());
    ui::setFrame(reward, QRectF(375 - 2 - 48, 667 - 70 - 54, 48, 54));
    reward->show();
    // The countdown is next_time minus server_time: 1125 - 1000 = 125 s, or 02:05.
    reward->setConfigModel(ZVJSONMapper::modelWithJSON<WatchingRewardModel>(
        QJsonObject{{"enable", true}, {"next_time", 1125}, {"reward_value", 10}, {"server_time", 1000}}));
    reward->startService();
    for (const auto &[who, gift, pic] :
         {std::tuple{"小柚子", "火箭", "/static/gift/10.png"},
          std::tuple{"一个名字特别特别长的观众朋友", "跑车", "/static/gift/11.png"}}) {
        // Adding only queues the line; the check after it hands it to a free lane. The first flash
        // takes the left lane and is still playing when the second comes, so that one goes to the
        // right.
        flashes->addFlashMessage(giftLine(who, base + "/static/avatar/a1.jpg", gift, base + pic));
        flashes->checkFlahMessage();
    }
    // A banner has flown in after 0.25 s and holds until 6.25 s, so at one second both stand still
    // for the picture.
    settle(1);
    EXPECT_EQ(flashes->leftGiftFlash()->sendCaption()->text(), "送出火箭");
    EXPECT_EQ(flashes->rightGiftFlash()->sendCaption()->text(), "送出跑车");
    EXPECT_TRUE(flashes->leftGiftFlash()->isVisible());
    EXPECT_TRUE(flashes->rightGiftFlash()->isVisible());
    // Only the prefix is compared, because the exact second depends on how many ticks have run by
    // now.
    EXPECT_TRUE(reward->countDownLable()->text().startsWith("02:0")) << "counting down from 02:05";
    EXPECT_TRUE(reward->isVisible());
    save("gift-flash-portrait");
    save("reward-counting");

    // With next_time equal to server_time nothing is left to wait for, so the reward can be
    // claimed at once.
    reward->setConfigModel(ZVJSONMapper::modelWithJSON<WatchingRewardModel>(
        QJsonObject{{"enable", true}, {"next_time", 1000}, {"reward_value", 10}, {"server_time", 1000}}));
    reward->startService();
    settle(0.06);
    EXPECT_EQ(reward->countDownLable()->text(), "领取");
    EXPECT_TRUE(reward->isShaking());
    save("reward-claimable");
    // A disabled config needs no times. The text is checked without settling, as startService has
    // already set it on return.
    reward->setConfigModel(ZVJSONMapper::modelWithJSON<WatchingRewardModel>(QJsonObject{{"enable", false}}));
    reward->startService();
    EXPECT_EQ(reward->countDownLable()->text(), "已领完");
    save("reward-finished");
    reward->stopService();
    // A flash occupies its lane for about 6.5 s. Eight more seconds free both lanes, so the
    // landscape flash below starts in the left one, where it is looked for.
    settle(8);

    // Landscape: the flash's look over the video, then the landscape panel.
    ui::Device::currentDevice().setOrientation(ui::DeviceOrientation::LandscapeLeft);
    settle();
    // The window is now 667 by 375, so both views are placed anew by hand: the flashes at y = 187
    // - 40 = 147, the reward at x = 617, y = 251.
    ui::setFrame(flashes, QRectF(0, 375 / 2 - 40, 270, 130));
    reward->setUIStatus(2);
    ui::setFrame(reward, QRectF(667 - 2 - 48, 375 - 70 - 54, 48, 54));
    reward->setConfigModel(ZVJSONMapper::modelWithJSON<WatchingRewardModel>(
        QJsonObject{{"enable", true}, {"next_time", 1065}, {"reward_value", 10}, {"server_time", 1000}}));
    reward->startService();
    flashes->addFlashMessage(
        giftLine("小柚子", base + "/static/avatar/a2.jpg", "游艇", base + "/static/gift/12.png"));
    flashes->checkFlahMessage();
    settle(1);
    EXPECT_EQ(flashes->leftGiftFlash()->sendCaption()->text(), "送出游艇");
    EXPECT_TRUE(flashes->leftGiftFlash()->isVisible());
    // The inline portrait look has the caption colour (251, 205, 163), so this orange shows that
    // the lane took up the new orientation for its next flash.
    EXPECT_EQ(flashes->leftGiftFlash()->sendCaption()->textColor(), QColor(246, 146, 0))
        << "the landscape look";
    save("gift-flash-landscape");
    QPointer<ZVLandGiftView> land = new ZVLandGiftView;
    land->showWithModel(&model());
    settle();
    // The landscape panel is built from the same cell class, so the lookup by name works here too.
    tap(cellNamed(land, "666"));
    settle();
    EXPECT_TRUE(land->isVisible());
    save("gift-landscape-panel");
    land->dismiss();
    reward->stopService();
}
