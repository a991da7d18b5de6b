#include "BarrageTestSupport.h"

#include "player/barrage/BarrageCanvas.h"
#include "player/barrage/BarrageSpriteView.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace barragetest;

TEST(BarrageCanvas, FillsItsSuperviewLessTheMargin) {
    struct Case {
        QSize superview;
        QMarginsF margin;
        QRect frame;
    };
    const Case cases[] = {
        {{375, 211}, {0, 60, 0, 60}, {0, 60, 375, 91}},
        {{667, 375}, {0, 60, 0, 60}, {0, 60, 667, 255}},
        {{375, 99}, {0, 60, 0, 60}, {0, 60, 375, 0}}, // smaller than the margins: empty, not negative
        {{375, 211}, {}, {0, 0, 375, 211}},
    };
    for (const Case &c : cases) {
        QWidget superview;
        superview.resize(c.superview);
        BarrageCanvas canvas;
        canvas.setMargin(c.margin);
        canvas.setParent(&superview); // moving into a superview lays out at once
        EXPECT_EQ(canvas.geometry(), c.frame);
    }

    // Margin changes lay out on the next turn of the event loop; superview resizes at once.
    QWidget superview;
    superview.resize(375, 211);
    BarrageCanvas canvas(&superview);
    superview.show();
    EXPECT_EQ(canvas.geometry(), QRect(0, 0, 375, 211));
    canvas.resize(10, 10);
    canvas.setMargin(QMarginsF(0, 60, 0, 60));
    EXPECT_EQ(canvas.geometry(), QRect(0, 0, 10, 10));
    QCoreApplication::sendPostedEvents(&canvas, QEvent::LayoutRequest);
    EXPECT_EQ(canvas.geometry(), QRect(0, 60, 375, 91));
    superview.resize(667, 375);
    EXPECT_EQ(canvas.geometry(), QRect(0, 60, 667, 255));

    // Moving into a superview on screen shows the canvas, as adding a view does.
    BarrageCanvas later;
    later.setParent(&superview);
    EXPECT_TRUE(later.isVisible());
    EXPECT_EQ(later.geometry(), QRect(0, 0, 667, 375));
}

namespace {

// A canvas over a button, with one sprite view that takes taps and one that does not.
struct TouchScene {
    QWidget window;
    QPushButton *beneath = new QPushButton(&window);
    BarrageCanvas *canvas = new BarrageCanvas(&window);
    int taps = 0;

    TouchScene() {
        window.resize(375, 211);
        beneath->setGeometry(0, 0, 375, 211);
        canvas->raise();
        auto clickable = walker({100, 20});
        clickable->setClickAction([this] { ++taps; });
        activate(clickable, canvas->bounds(), {});
        auto plain = walker({100, 20});
        activate(plain, canvas->bounds(), {});
        clickable->view()->setFrame(QRectF(10, 10, 100, 20));
        plain->view()->setFrame(QRectF(10, 50, 100, 20));
        canvas->insertSpriteView(clickable->view(), 0);
        canvas->insertSpriteView(plain->view(), 1);
        keep = {clickable, plain};
        window.show();
        visible = QTest::qWaitForWindowExposed(&window);
    }
    bool visible = false;
    BarrageSpriteList keep;
};

} // namespace

TEST(BarrageCanvas, MaskedTakesNoTouchUnmaskedOnlyClickableSprites) {
    TouchScene scene;
    ASSERT_TRUE(scene.visible);
    QSignalSpy pressed(scene.beneath, &QPushButton::clicked);

    ASSERT_TRUE(scene.canvas->isMasked());
    EXPECT_EQ(scene.canvas->hitTest(QPointF(20, 15)), nullptr);
    QTest::mouseClick(scene.window.windowHandle(), Qt::LeftButton, {}, QPoint(20, 15));
    EXPECT_EQ(scene.taps, 0);
    EXPECT_EQ(pressed.count(), 1); // the touch went to the view beneath

    scene.canvas->setMasked(false);
    EXPECT_EQ(scene.canvas->hitTest(QPointF(20, 15)), scene.canvas->spriteViews()[0].get());
    EXPECT_EQ(scene.canvas->hitTest(QPointF(20, 55)), nullptr); // no click action: not interactive
    EXPECT_EQ(scene.canvas->hitTest(QPointF(200, 150)), nullptr);
    QTest::mouseClick(scene.window.windowHandle(), Qt::LeftButton, {}, QPoint(20, 15));
    EXPECT_EQ(scene.taps, 1);
    EXPECT_EQ(pressed.count(), 1);
    QTest::mouseClick(scene.window.windowHandle(), Qt::LeftButton, {}, QPoint(20, 55));
    EXPECT_EQ(scene.taps, 1);
    EXPECT_EQ(pressed.count(), 2); // passed on to the button beneath

    scene.canvas->spriteViews()[0]->setAlpha(0.005); // all but invisible: lets touches through
    EXPECT_EQ(scene.canvas->hitTest(QPointF(20, 15)), nullptr);
}
