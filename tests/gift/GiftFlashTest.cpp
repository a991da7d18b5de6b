#include "interaction/gift/GiftFlashPanelView.h"

#include "app/im/RCRichMessage.h"
#include "app/im/RichMessageExtra.h"
#include "app/im/ZVRichMessageGiftAction.h"
#include "interaction/gift/GiftFlashView.h"
#include "platform/foundation/ManualClock.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Label.h"
#include "player/RoomScreenState.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QTest>

#include <algorithm>

#include <gtest/gtest.h>

namespace {

using Message = GiftFlashPanelView::Message;

Message flash(qint64 animate, qint64 minMs = 3000, const QString &gift = QStringLiteral("火箭"),
              const QString &sender = QStringLiteral("小柚子")) {
    auto action = std::make_shared<ZVRichMessageGiftAction>();
    action->setAnimate(animate);
    action->setAnimate_time_min(minMs);
    if (!gift.isNull()) {
        auto g = std::make_shared<GiftModel>();
        g->setName(gift);
        action->setGift(g);
    }
    if (!sender.isNull()) {
        auto s = std::make_shared<GiftSenderModel>();
        s->setNick_name(sender);
        action->setFrom_user(s);
    }
    auto extra = std::make_shared<RichMessageExtra>();
    extra->setGiftAction(action);
    auto line = RCRichMessage::messageWithContent(QStringLiteral("送礼"));
    line->setMessageExtra(extra);
    return line;
}

class GiftFlashTest : public ::testing::Test {
protected:
    void SetUp() override { RoomScreenState::shared().setPresentation(RoomScreenState::Presentation::Full); }
    void TearDown() override {
        RoomScreenState::shared().setPresentation(RoomScreenState::Presentation::Full);
    }
    // Lets the lanes start (they do in the next turn of the main thread), then moves the clock.
    void run(double seconds) {
        QCoreApplication::processEvents();
        for (double t = 0; t < seconds - 1e-9; t += 0.05) {
            clock.advance(0.05);
            QCoreApplication::processEvents();
        }
    }
    void add(const Message &m) {
        panel.addFlashMessage(m);
        panel.checkFlahMessage();
    }
    static QString caption(GiftFlashView *lane) { return lane->sendCaption()->text(); }

    ManualClock clock{1'700'000'000.0};
    GiftFlashPanelView panel{QRectF(0, 300, 260, 130)};
};

} // namespace

TEST(GiftFlashHoldTest, HoldTimes) {
    struct Row {
        const char *what;
        Message taken, successor;
        double hold;
    } rows[] = {
        {"kind 1 before kind 2", flash(1, 3000), flash(2), 3.0},
        {"kind 1 alone", flash(1, 3000), nullptr, 6.0},
        {"kind 1 before kind 1", flash(1, 3000), flash(1), 6.0},
        {"kind 2 before kind 2", flash(2, 3000), flash(2), 6.0},
        {"hours are cut to the usual hold", flash(1, 3'600'000), flash(2), 6.0},
        {"negative is no hold", flash(1, -500), flash(2), 0.0},
        {"no action", RCRichMessage::messageWithContent("x"), flash(2), 6.0},
    };
    for (const Row &row : rows)
        EXPECT_DOUBLE_EQ(GiftFlashPanelView::holdTime(row.taken, row.successor), row.hold) << row.what;
}

TEST(GiftFlashLookTest, LooksByOrientationAndPattern) {
    struct Row {
        bool landscape;
        int pattern;
        QColor background;
        qreal alpha;
        QColor caption;
    } rows[] = {
        {false, 1, QColor(246, 146, 0), 1.0, QColor(251, 205, 163)},
        {true, 2, Qt::black, 0.4, QColor(246, 146, 0)},
        {false, 3, Qt::black, 0.4, QColor(246, 146, 0)},
    };
    for (const Row &row : rows) {
        const GiftFlashView::Look look = GiftFlashView::lookFor(row.landscape, row.pattern);
        EXPECT_EQ(look.background, row.background);
        EXPECT_DOUBLE_EQ(look.backgroundAlpha, row.alpha);
        EXPECT_EQ(look.caption, row.caption);
    }
}

// Two lanes; the third flash takes whichever lane finishes first.
TEST_F(GiftFlashTest, ThirdFlashTakesTheFirstFreeLane) {
    add(flash(2, 0, "跑车")); // left, from 0 s to 6.5 s
    run(2);
    add(flash(2, 0, "鲜花")); // right, from 2 s to 8.5 s
    add(flash(2, 0, "城堡")); // waits
    EXPECT_TRUE(panel.leftGiftFlash()->active());
    EXPECT_TRUE(panel.rightGiftFlash()->active());
    EXPECT_EQ(panel.flashList().size(), 1u);
    run(0.3);
    EXPECT_EQ(caption(panel.leftGiftFlash()), "送出跑车");
    EXPECT_EQ(caption(panel.rightGiftFlash()), "送出鲜花");
    EXPECT_EQ(ui::frame(panel.rightGiftFlash()), QRectF(10, 85, 260, 45));
    EXPECT_FALSE(panel.rightGiftFlash()->isHidden());
    run(4.4); // the left lane is done at 6.5 s
    EXPECT_TRUE(panel.flashList().empty());
    EXPECT_EQ(caption(panel.leftGiftFlash()), "送出城堡");
    EXPECT_EQ(caption(panel.rightGiftFlash()), "送出鲜花");
    run(7);
    EXPECT_FALSE(panel.leftGiftFlash()->active());
    EXPECT_FALSE(panel.rightGiftFlash()->active());
    EXPECT_TRUE(panel.leftGiftFlash()->isHidden());
}

// The first flash of a shown panel: its lane is laid out before the texts are fitted, so a long
// name ends where the label does, as on every later flash; the banner holds in place for the
// whole hold time and then fades.
TEST_F(GiftFlashTest, FirstFlashIsLaidOutAndHoldsItsTime) {
    panel.show();
    const QString longName = QStringLiteral("一个名字特别特别长的观众朋友一个名字特别特别长的观众朋友");
    QStringList names;
    for (int i = 0; i < 2; ++i) {
        add(flash(2, 0, QStringLiteral("火箭"), longName));
        run(0.3);
        GiftFlashView *lane = panel.leftGiftFlash();
        ui::Label *label = lane->senderNickname();
        const qreal width = ui::frame(label).width();
        EXPECT_GT(width, 120);
        EXPECT_EQ(label->text(), QFontMetricsF(label->font()).elidedText(longName, Qt::ElideRight, width));
        names << label->text();
        // Flown in at 0.25 s, it stays whole until 6.25 s.
        run(5.9);
        EXPECT_EQ(ui::frame(lane), QRectF(10, 0, 260, 45));
        EXPECT_DOUBLE_EQ(ui::detail::presentationAlpha(lane), 1.0);
        EXPECT_FALSE(lane->isHidden());
        run(0.4);
        EXPECT_FALSE(lane->active());
        EXPECT_TRUE(lane->isHidden());
    }
    EXPECT_EQ(names[0], names[1]);
}

// A lane shows nothing of the flash before: a nameless gift has no caption, a line without a
// gift action an empty banner.
TEST_F(GiftFlashTest, ReusedLaneShowsOnlyItsOwnMessage) {
    add(flash(2, 0, "火箭", "甲"));
    run(7);
    add(flash(2, 0, QString(), "乙"));
    run(0.1);
    EXPECT_EQ(caption(panel.leftGiftFlash()), "");
    EXPECT_EQ(panel.leftGiftFlash()->senderNickname()->text(), "乙");
    run(7);
    add(flash(2, 0, QString(), QString()));
    run(0.1);
    EXPECT_EQ(panel.leftGiftFlash()->senderNickname()->text(), "");
    run(7);
    add(RCRichMessage::messageWithContent("x"));
    run(0.1);
    EXPECT_TRUE(panel.leftGiftFlash()->active());
    EXPECT_EQ(caption(panel.leftGiftFlash()), "");
    run(7);
    EXPECT_FALSE(panel.leftGiftFlash()->active());
}

// As the small card the room drops arriving flashes; the queue keeps the newest hundred.
TEST_F(GiftFlashTest, MiniStyleDropsAndTheQueueIsBounded) {
    RoomScreenState::shared().setPresentation(RoomScreenState::Presentation::Window);
    add(flash(1));
    EXPECT_TRUE(panel.flashList().empty());
    EXPECT_FALSE(panel.leftGiftFlash()->active());
    RoomScreenState::shared().setPresentation(RoomScreenState::Presentation::Full);
    for (int i = 0; i < 150; ++i)
        panel.addFlashMessage(flash(2, 0, QString::number(i)));
    EXPECT_EQ(panel.flashList().size(), GiftFlashPanelView::kMaxQueued);
    EXPECT_EQ(panel.flashList().front()->messageExtra()->giftAction()->gift()->name(), "50");
    EXPECT_TRUE(panel.testAttribute(Qt::WA_TransparentForMouseEvents));
}

// A busy machine runs the lanes' steps late and in lumps: flashes then come later, never fewer
// and never out of order, also when more arrive while both lanes are busy.
TEST_F(GiftFlashTest, LateStepsDelayFlashesAndDropNone) {
    for (double step : {0.05, 0.3, 1.0, 2.5}) {
        SCOPED_TRACE(step);
        QStringList seen[2];
        const auto look = [&] {
            GiftFlashView *lanes[] = {panel.leftGiftFlash(), panel.rightGiftFlash()};
            for (int i = 0; i < 2; ++i)
                if (lanes[i]->active() && !lanes[i]->isHidden() &&
                    (seen[i].isEmpty() || seen[i].constLast() != caption(lanes[i])))
                    seen[i] << caption(lanes[i]);
        };
        const auto lumpOfTime = [&](double seconds) {
            for (double t = 0; t < seconds - 1e-9; t += step) {
                clock.advance(step);
                QCoreApplication::processEvents();
                look();
            }
        };
        QStringList sent;
        for (int i = 0; i < 7; ++i) {
            sent << QStringLiteral("礼物%1").arg(i);
            add(flash(2, 0, sent.constLast()));
            sent.last().prepend(QStringLiteral("送出"));
            QCoreApplication::processEvents();
            look();
            lumpOfTime(i % 3 == 0 ? 2.5 : 0.3);
        }
        lumpOfTime(40);
        EXPECT_TRUE(panel.flashList().empty());
        EXPECT_FALSE(panel.leftGiftFlash()->active());
        EXPECT_FALSE(panel.rightGiftFlash()->active());
        QStringList played = seen[0] + seen[1];
        EXPECT_EQ(played.size(), sent.size()) << played.join(',').toStdString();
        std::sort(played.begin(), played.end());
        EXPECT_EQ(played, sent);
        // Each lane plays its share in the order they came.
        for (const QStringList &lane : seen) {
            QStringList ordered = lane;
            std::sort(ordered.begin(), ordered.end());
            EXPECT_EQ(lane, ordered);
        }
    }
}
