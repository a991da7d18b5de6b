// A gift's flash shows its sender's avatar: the gift line the stand-in sends over the chat relay
// names the sender's uploaded picture with the port the service answers on.
#include "tests/gift/GiftFixture.h"

#include "app/im/RichMessageExtra.h"
#include "app/im/ZVRichMessageGiftAction.h"
#include "app/net/GiftSenderModel.h"
#include "interaction/gift/GiftFlashPanelView.h"
#include "interaction/gift/GiftFlashView.h"
#include "platform/ui/system/Window.h"
#include "platform/ui/views/ImageView.h"

#include <QBuffer>
#include <QImage>

namespace {

using namespace gifttest;

class GiftSenderAvatar : public GiftFixture {};

// One flat colour makes the picture recognisable from a single pixel after upload, scaling and
// round clipping.
QByteArray solidJpeg(const QColor &colour) {
    QImage picture(120, 120, QImage::Format_RGB32);
    picture.fill(colour);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "JPEG", 90);
    return jpeg;
}

TEST_F(GiftSenderAvatar, TheFlashShowsTheAvatarTheSenderUploaded) {
    logInSampleUser();
    const QColor green(0, 170, 0);
    // The outer optional is empty until the callback has run; the inner one then holds the error,
    // or nothing if the save succeeded. That is why has_value() is checked at both levels.
    std::optional<std::optional<ZVError>> saved;
    UserViewModel::sharedInstance().updateUserInfo(
        {{"avatar", solidJpeg(green)}}, [&](const std::optional<ZVError> &error) { saved = error; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return saved.has_value(); }, 10000));
    ASSERT_FALSE(saved->has_value());

    // The room is loaded and the chat joined before the gift is sent, because the gift line
    // arrives over the chat.
    ASSERT_TRUE(loadRoom("10001"));
    ASSERT_TRUE(joinChat());
    std::shared_ptr<RCRichMessage> line;
    // Set before the gift is sent, so the line cannot arrive while nobody is listening.
    model().setFlashMessage([&](const std::shared_ptr<RCRichMessage> &flash) { line = flash; });
    // Only the success callback sets this, so a refused gift shows up as a timeout of the wait
    // below.
    bool sent = false;
    ZVHTTPAPIManager::manager().sendRequestWithPath(
        "/pay/payment/sendGift", 1,
        {{"room_id", "10001"}, {"gift_id", 4}, {"to_user_id", "20001"}, {"count", 1}},
        [&](const std::shared_ptr<ZVAPIResult> &) { sent = true; }, [](const ZVError &) {});
    ASSERT_TRUE(QTest::qWaitFor([&] { return sent; }, 10000));
    // The gift's HTTP answer and its chat line arrive separately, so each has its own wait.
    ASSERT_TRUE(poolUntil([&] { return line != nullptr; }));
    const auto sender = line->messageExtra()->giftAction()->from_user();
    ASSERT_NE(sender, nullptr);
    // baseUrl() carries the port the server is listening on, so an address with another port fails
    // the prefix check.
    EXPECT_TRUE(sender->avatar().startsWith(service.server.baseUrl() + "/static/upload/avatar/"))
        << qPrintable(sender->avatar());

    // The flash's round avatar is that picture, not an empty circle.
    ui::Window window;
    window.makeKeyAndVisible();
    auto *flashes = new GiftFlashPanelView(QRectF(0, 300, 270, 130), &window);
    flashes->show();
    flashes->addFlashMessage(line);
    flashes->checkFlahMessage();
    ui::ImageView *icon = flashes->leftGiftFlash()->senderIcon();
    // The picture loads asynchronously, and the fixture's clock moves only when told to, so each
    // poll advances it by 0.05 while the event loop runs.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            clock->advance(0.05);
            return !icon->image().isNull();
        },
        5000));
    const QImage shown = icon->grab().toImage();
    // The centre pixel lies well inside the round clip, away from its edges.
    const QColor middle = shown.pixelColor(shown.width() / 2, shown.height() / 2);
    // JPEG is lossy, so the colour is compared with a margin: green may be 146 to 194 around 170.
    // The low limits on red and blue rule out a white or grey placeholder.
    EXPECT_LT(std::abs(middle.green() - green.green()), 25) << qPrintable(middle.name());
    EXPECT_LT(middle.red(), 40) << qPrintable(middle.name());
    EXPECT_LT(middle.blue(), 40) << qPrintable(middle.name());
}

} // namespace
