// Writes barrage-demo.png beside the test program: comments flying over a game scene, as the
// room shows them, to look at by eye.
#include "platform/foundation/ManualClock.h"
#include "player/barrage/BarrageCanvas.h"
#include "player/barrage/Driftloom.h"

#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QRandomGenerator>

#include <gtest/gtest.h>

namespace {

// Paints from back to front, sky, sun, hills and badge, so the order of the steps decides what
// covers what.
QPixmap gameScene(QSize size) {
    QPixmap pixmap(size);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, size.height());
    sky.setColorAt(0, QColor(18, 24, 64));
    sky.setColorAt(0.6, QColor(120, 60, 140));
    sky.setColorAt(1, QColor(240, 140, 90));
    // Has to cover the whole pixmap, since a new QPixmap starts with undefined content.
    p.fillRect(pixmap.rect(), sky);
    // The gradient ends at the ellipse's own radius with zero alpha, so the sun fades out without
    // a hard edge.
    QRadialGradient sun(QPointF(size.width() * 0.72, size.height() * 0.58), 70);
    sun.setColorAt(0, QColor(255, 230, 160));
    sun.setColorAt(1, QColor(255, 150, 80, 0));
    p.setBrush(sun);
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(size.width() * 0.72, size.height() * 0.58), 70, 70);
    const QColor hills[] = {QColor(60, 40, 90), QColor(35, 28, 60), QColor(20, 18, 36)};
    // Each layer sits lower, with longer and flatter waves. At a height of 375 the base lines are
    // 232.5, 270 and 307.5, and the wave heights 30, 22 and 14.
    for (int layer = 0; layer < 3; ++layer) {
        QPainterPath path(QPointF(0, size.height()));
        for (int x = 0; x <= size.width(); x += 20)
            path.lineTo(x, size.height() * (0.62 + 0.1 * layer) +
                               std::sin(x / (60.0 + 25 * layer) + layer * 2) * (30 - 8 * layer));
        // The steps of 20 stop at x = 660 for a width of 667; this reaches the corner, and filling
        // closes the path along the bottom.
        path.lineTo(size.width(), size.height());
        p.fillPath(path, hills[layer]);
    }
    p.setPen(QColor(255, 255, 255, 200));
    QFont font = p.font();
    font.setPixelSize(12);
    font.setBold(true);
    p.setFont(font);
    p.fillRect(QRectF(12, 12, 44, 18), QColor(230, 40, 60));
    p.drawText(QRectF(12, 12, 44, 18), Qt::AlignCenter, QStringLiteral("LIVE"));
    return pixmap;
}

QImage rocket() {
    QImage image(60, 48, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it is cleared before drawing.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 120, 40));
    p.drawEllipse(QRectF(4, 18, 22, 12));
    p.setBrush(QColor(230, 230, 240));
    QPainterPath body;
    body.moveTo(14, 16);
    body.lineTo(44, 16);
    // The curve only leans towards its control point: halfway it reaches x = 51, which is the tip
    // of the nose.
    body.quadTo(58, 24, 44, 32);
    body.lineTo(14, 32);
    body.closeSubpath();
    p.drawPath(body);
    p.setBrush(QColor(60, 140, 255));
    p.drawEllipse(QRectF(36, 20, 8, 8));
    return image;
}

} // namespace

TEST(BarrageDemo, CommentsFlyOverTheVideo) {
    ManualClock clock;
    QLabel video;
    video.resize(667, 375);
    video.setPixmap(gameScene(video.size()));
    Driftloom renderer;
    renderer.setCanvasMargin(QMarginsF(0, 40, 0, 20));
    renderer.view()->setParent(&video);
    renderer.start();

    const QStringList lines = {"主播太强了！",         "666666",       "这波操作可以", "前方高能预警",
                               "哈哈哈哈哈哈",         "GG wp",        "打野快来支援", "稳住，我们能赢",
                               "这个英雄怎么玩？",     "再来一局！",   "好家伙",       "求带上分",
                               "团战开了！",           "nice!!",       "老铁双击666",  "弹幕护体",
                               "第一次看直播，好精彩", "主播声音好听", "这波不亏",     "学到了学到了"};
    // White fills three of the eight places, so it is drawn most often. The bound of 8 in the draw
    // below must match this length.
    const QColor colours[] = {Qt::white,         Qt::white,         QColor("#ffd700"), QColor("#ff6b6b"),
                              QColor("#7ee8fa"), QColor("#9cff9c"), QColor("#ff9ff3"), Qt::white};
    // The fixed seed repeats the same texts, colours and speeds on each run. All draws share this
    // generator, so adding or moving one changes the comments after it.
    QRandomGenerator rng(2026);
    // Each turn advances the clock twice by 1/120 s, so 360 turns make 6 s, with a comment on
    // every tenth turn, 36 in all.
    for (int frame = 0; frame < 6 * 60; ++frame) {
        clock.advance(1.0 / 120);
        if (frame % 10 == 0) {
            BarrageDescriptor d(QStringLiteral("BarrageWalkTextSprite"));
            d.params().insert("text", lines[rng.bounded(lines.size())]);
            d.params().insert("textColor", colours[rng.bounded(8)]);
            d.params().insert("speed", 50 + 100 * rng.generateDouble());
            d.params().insert("direction", 1);
            d.params().insert("fontSize", 18.0);
            if (rng.bounded(3) == 0)
                d.params().insert("shadowColor", QColor(0, 0, 0, 200));
            renderer.receive(d);
        }
        if (frame == 150) {
            BarrageDescriptor gift(QStringLiteral("BarrageWalkTextSprite"));
            BarrageAttributedText text(QStringLiteral("小明 送出 火箭 "));
            // The 60 by 48 picture is placed at 30 by 24, half its size with the same proportions.
            text.appendAttachment(rocket(), QRectF(0, -6, 30, 24));
            gift.params().insert("attributedText", QVariant::fromValue(text));
            gift.params().insert("textColor", QColor("#ffd700"));
            gift.params().insert("speed", 70.0);
            gift.params().insert("fontSize", 18.0);
            renderer.receive(gift);
        }
        // Turn 200 is about 3.3 s in. With a duration of 5 s the notice lasts past the end at 6 s,
        // so it is still up, its fade-in over, when the picture is taken.
        if (frame == 200) {
            BarrageDescriptor notice(QStringLiteral("BarrageFloatTextSprite"));
            notice.params().insert("text", QStringLiteral("欢迎来到直播间 · 文明发言"));
            notice.params().insert("textColor", QColor("#7ee8fa"));
            notice.params().insert("fontSize", 20.0);
            notice.params().insert("duration", 5.0);
            notice.params().insert("fadeInTime", 0.5);
            notice.params().insert("direction", 2);
            notice.params().insert("backgroundColor", QColor(0, 0, 0, 110));
            notice.params().insert("cornerRadius", 6.0);
            renderer.receive(notice);
        }
        // No event loop runs in this test, so events posted to the renderer are delivered by hand,
        // halfway between two updates.
        QCoreApplication::sendPostedEvents(&renderer);
        clock.advance(1.0 / 120);
        renderer.clock().update();
    }
    // 38 sprites were sent: 36 comments, the gift and the notice. Those that have already left do
    // not count.
    ASSERT_GE(renderer.spritesNumberWithName(), 15);

    QImage shot(video.size(), QImage::Format_ARGB32_Premultiplied);
    // The label is never shown; render() paints it together with its children, the canvas among
    // them.
    video.render(&shot);
    const QString path = QDir(QCoreApplication::applicationDirPath()).filePath("barrage-demo.png");
    ASSERT_TRUE(shot.save(path)) << path.toStdString();

    // The comments are on the picture: bright pixels of several hues over the dark scene.
    int white = 0, gold = 0, red = 0;
    // These rows are the canvas area, 375 less the margins of 40 and 20, so the badge at the top
    // is not counted.
    for (int y = 40; y < 355; ++y)
        for (int x = 0; x < 667; ++x) {
            const QColor c = shot.pixelColor(x, y);
            white += c.red() > 240 && c.green() > 240 && c.blue() > 240;
            // The gold #ffd700 is (255, 215, 0) and passes; the centre of the sun, (255, 230,
            // 160), fails on green and blue.
            gold += c.red() > 240 && c.green() > 190 && c.green() < 230 && c.blue() < 40;
            red += c.red() > 240 && c.green() < 130 && c.blue() < 130;
        }
    EXPECT_GT(white, 500);
    EXPECT_GT(gold, 100);
    EXPECT_GT(red, 50);
}
