/*
 * Tests how a sprite gets its size, place and view on activation, using the shared helpers to
 * activate it inside given bounds. Random placement is made repeatable by swapping in a fixed
 * random source. The last checks cover the random helper's degenerate ranges and the loaders'
 * failure result.
 */
#include "BarrageTestSupport.h"

#include "player/barrage/BarrageLoader.h"
#include "player/barrage/BarrageSpriteUtility.h"
#include "player/barrage/BarrageSpriteView.h"
#include "player/barrage/BarrageWalkImageSprite.h"
#include "player/barrage/BarrageWalkTextSprite.h"

#include <gtest/gtest.h>

using namespace barragetest;

TEST(BarrageSprite, SizesToItsContentUnlessASizeIsImposed) {
    QImage picture(40, 30, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::red);
    auto image = std::make_shared<BarrageWalkImageSprite>();
    image->setValueForKey("image", picture);
    activate(image, QRectF(0, 0, 375, 200), {});
    EXPECT_EQ(image->size(), QSizeF(40, 30));
    EXPECT_EQ(image->view()->kind(), BarrageSpriteView::Kind::Image);

    auto imposed = std::make_shared<BarrageWalkTextSprite>();
    imposed->setText(QStringLiteral("主播好"));
    imposed->setMandatorySize(QSizeF(10, 0)); // either side non-zero imposes both
    imposed->setCornerRadius(4);
    imposed->setBorderWidth(1);
    imposed->setBorderColor(Qt::green);
    imposed->setBackgroundColor(Qt::blue);
    activate(imposed, QRectF(0, 0, 375, 200), {});
    // The zero height is kept as given, not filled in from the text.
    EXPECT_EQ(imposed->size(), QSizeF(10, 0));
    const auto view = imposed->view();
    EXPECT_TRUE(view->clipsToBounds());
    EXPECT_EQ(view->borderColor(), QColor(Qt::green));
    EXPECT_EQ(view->backgroundColor(), QColor(Qt::blue));
    EXPECT_FALSE(view->isUserInteractionEnabled());
}

TEST(BarrageSprite, BaseSpriteStandsStillAtARandomPlaceInside) {
    struct Case {
        long random;
        QPointF origin;
    };
    // The lowest and highest random values give opposite corners. The far one is (335, 190):
    // bounds origin plus bounds size minus the 50 x 30 sprite, so the sprite never sticks out.
    const Case cases[] = {{0, {10, 20}}, {2147483647, {10 + 375 - 50, 20 + 200 - 30}}};
    for (const Case &c : cases) {
        BarrageSpriteUtility::setRandomSource([&] { return c.random; });
        auto s = std::make_shared<BarrageSprite>();
        s->setMandatorySize(QSizeF(50, 30));
        activate(s, QRectF(10, 20, 375, 200), {});
        EXPECT_EQ(s->origin(), c.origin);
        s->updateWithTime(100);
        EXPECT_EQ(s->position(), c.origin);
        EXPECT_TRUE(s->isValid());
    }
    // The source is shared state and the lambda refers to this test's locals, so it must be reset
    // before they go out of scope.
    BarrageSpriteUtility::setRandomSource(nullptr);
    EXPECT_DOUBLE_EQ(BarrageRandomBetween(5, 5), 5);
    // A reversed range yields its first argument.
    EXPECT_DOUBLE_EQ(BarrageRandomBetween(7, 3), 7);

    // Failure is an empty optional, which callers can tell apart from a file with no descriptors.
    EXPECT_FALSE(BarrageLoader::readDescriptorsWithFile("/etc/passwd").has_value());
    EXPECT_FALSE(BarrageLoader::readDescriptorsWithDamakuFile("/etc/passwd").has_value());
}
