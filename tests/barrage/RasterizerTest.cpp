/*
 * Tests how a comment's text is measured and drawn into an image, how finished images are shared
 * within a byte budget, and how a descriptor's parameters reach a sprite. Expected sizes are
 * computed from QFontMetricsF on the style's own font, so the checks don't depend on which font is
 * installed. Sizes and offsets are in points, while image dimensions are in pixels, which is why
 * the scale passed to the rasterizer shows up in some expectations.
 */
#include "player/barrage/BarrageImageCache.h"
#include "player/barrage/BarrageSpriteFactory.h"
#include "player/barrage/BarrageSpriteView.h"
#include "player/barrage/BarrageWalkTextSprite.h"

#include <QFontMetricsF>

#include <gtest/gtest.h>

TEST(BarrageTextRasterizer, MeasuresPlainTextAndDrawsTheShadowInTheImage) {
    BarrageTextStyle style;
    style.text = QStringLiteral("<b>主播好</b> &amp; 666");
    const BarrageRasterizedText plain = BarrageTextRasterizer::rasterize(style, 2.0);
    const QFontMetricsF fm(style.font());
    // Markup from other viewers is text: measured, and drawn, character for character.
    EXPECT_DOUBLE_EQ(plain.fittingSize.width(), std::ceil(fm.horizontalAdvance(style.text)));
    EXPECT_DOUBLE_EQ(plain.fittingSize.height(), std::ceil(fm.ascent() + fm.descent()));
    // The image holds only the ink, placed inside the label's box.
    ASSERT_FALSE(plain.image.isNull());
    EXPECT_TRUE(QRectF(QPointF(0, 0), plain.fittingSize)
                    .contains(QRectF(plain.offset, plain.image.deviceIndependentSize())));
    // The image is in pixels at scale 2, so the label's height is doubled to compare. Strictly
    // less means the empty rows around the ink were cropped.
    EXPECT_LT(plain.image.height(), plain.fittingSize.height() * 2);

    style.shadowColor = Qt::black; // offset (0, -1): one point above, drawn into the same image
    const BarrageRasterizedText shadowed = BarrageTextRasterizer::rasterize(style, 2.0);
    EXPECT_EQ(shadowed.fittingSize, plain.fittingSize);
    EXPECT_DOUBLE_EQ(shadowed.offset.y(), plain.offset.y() - 1);
    // One point of shadow at scale 2 adds two pixel rows on top. The fitting size stays the same,
    // so a shadow never shifts the layout.
    EXPECT_EQ(shadowed.image.height(), plain.image.height() + 2);

    style.text = QString(100000, QChar(u'啊')); // a pathological comment stays a bounded image
    const BarrageRasterizedText huge = BarrageTextRasterizer::rasterize(style, 2.0);
    // The measured width still covers the whole text; only the bitmap is capped.
    EXPECT_GT(huge.fittingSize.width(), 100000);
    EXPECT_LE(huge.image.width(), 8192);

    style.text = QStringLiteral("one\ntwo"); // one line
    EXPECT_DOUBLE_EQ(BarrageTextRasterizer::rasterize(style, 1.0).fittingSize.height(),
                     plain.fittingSize.height());
}

TEST(BarrageTextRasterizer, AttachmentsSitOnTheBaselineWithTheirBounds) {
    BarrageTextStyle style;
    BarrageAttributedText gift(QStringLiteral("送出 火箭"));
    // The bounds are relative to the baseline: y = -6 with height 24 reaches 6 points below it and
    // 18 above, the two figures compared with descent and ascent below.
    gift.appendAttachment(QImage(), QRectF(0, -6, 30, 24)); // not in the cache yet: space stays empty
    style.attributedText = gift;
    const QFontMetricsF fm(style.font());
    const BarrageRasterizedText r = BarrageTextRasterizer::rasterize(style, 1.0);
    EXPECT_DOUBLE_EQ(r.fittingSize.width(),
                     std::ceil(fm.horizontalAdvance(QStringLiteral("送出 火箭")) + 30));
    EXPECT_DOUBLE_EQ(r.fittingSize.height(),
                     std::ceil(std::max(fm.ascent(), 18.0) + std::max(fm.descent(), 6.0)));
}

TEST(BarrageImageCache, DrawsEachCommentOnceWithinItsBudget) {
    BarrageImageCache cache;
    BarrageTextStyle style;
    style.text = QStringLiteral("666");
    const BarrageRasterizedText a = cache.textImage(style, 2.0);
    const BarrageRasterizedText b = cache.textImage(style, 2.0);
    // Two QImages have equal cache keys only when they share the same pixel data.
    EXPECT_EQ(a.image.cacheKey(), b.image.cacheKey()); // shared, not drawn again
    EXPECT_EQ(cache.count(), 1);
    style.textColor = Qt::red;
    cache.textImage(style, 2.0);
    EXPECT_EQ(cache.count(), 2);

    // Ten texts, "100" to "109", come round five times against room for about three, so older
    // entries must be evicted. The budget is checked after every request, not just at the end.
    cache.setBudget(3 * a.bytes());
    for (int i = 0; i < 50; ++i) {
        style.text = QStringLiteral("%1").arg(i % 10 + 100);
        cache.textImage(style, 2.0);
        EXPECT_LE(cache.bytes(), cache.budget());
    }
    EXPECT_LE(cache.count(), 3);
    cache.clear();
    EXPECT_EQ(cache.bytes(), 0);
    EXPECT_EQ(cache.count(), 0);
}

TEST(BarrageSpriteFactory, ParametersSetPropertiesByNameAndIgnoreTheRest) {
    BarrageDescriptor d(QStringLiteral("BarrageWalkTextSprite"));
    d.params().insert("text", QStringLiteral("你好"));
    d.params().insert("textColor", QColor(Qt::yellow));
    d.params().insert("speed", 120);
    d.params().insert("direction", 2);
    d.params().insert("trackNumber", -3);                 // clamps instead of wrapping
    d.params().insert("fontSize", QStringLiteral("big")); // wrong kind: ignored
    d.params().insert("noSuchProperty", 1);
    auto sprite =
        std::dynamic_pointer_cast<BarrageWalkTextSprite>(BarrageSpriteFactory::createSpriteWithDescriptor(d));
    ASSERT_TRUE(sprite);
    EXPECT_EQ(sprite->text(), QStringLiteral("你好"));
    EXPECT_EQ(sprite->textColor(), QColor(Qt::yellow));
    EXPECT_DOUBLE_EQ(sprite->speed(), 120);
    EXPECT_EQ(sprite->direction(), 2u);
    EXPECT_EQ(sprite->trackNumber(), 0u);
    // 16 is the default size, left in place because "big" was refused.
    EXPECT_DOUBLE_EQ(sprite->fontSize(), 16.0);

    // Real class names that aren't sprites must give null just like an empty name, since the name
    // comes from the descriptor.
    for (const char *name : {"", "QObject", "Driftloom", "BarrageCanvas"})
        EXPECT_EQ(
            BarrageSpriteFactory::createSpriteWithDescriptor(BarrageDescriptor(QString::fromLatin1(name))),
            nullptr)
            << name;

    const BarrageDescriptor copy = d.copy();
    EXPECT_NE(copy.identifier(), d.identifier());
    EXPECT_EQ(copy.params(), d.params());
}
