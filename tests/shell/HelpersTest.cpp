/*
 * Tests the small helpers for colours, lists, frames, controllers and images, along with the red
 * badge and the button styling. Most tests need no app window and check plain inputs against fixed
 * results. The controller test uses the ShellTest fixture instead, because finding the top
 * controller needs a running shell with a selected tab.
 */
#include "ShellFixture.h"
#include "TestCounters.h"

#include "app/ZVRedBadgeView.h"
#include "app/ui/ZVViewStyleConfigurator.h"
#include "app/util/NSMutableArray+Util.h"
#include "app/util/UIColor+Util.h"
#include "app/util/UIImage+Util.h"
#include "app/util/UIStoryboard+Util.h"
#include "app/util/UIView+JXExtension.h"
#include "app/util/UIView+Util.h"
#include "app/util/UIViewController+SubVC.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/views/Button.h"

#include <QLineEdit>

#include <memory>

TEST(UIColorUtil, HexScanTable) {
    struct Row {
        QString text;
        std::optional<QColor> expected;
    };
    // Prefix, case and leading spaces don't matter: f6, 92 and 00 give 246, 146 and 0. Text
    // without hex digits, even when empty, gives black, and only a null string gives no colour at
    // all.
    const Row rows[] = {
        {QStringLiteral("#f69200"), QColor(246, 146, 0)},
        {QStringLiteral("0xf69200"), QColor(246, 146, 0)},
        {QStringLiteral("f69200"), QColor(246, 146, 0)},
        {QStringLiteral("  0XF69200"), QColor(246, 146, 0)},
        {QStringLiteral("80f69200"), QColor(246, 146, 0)},    // eight digits keep the last six
        {QStringLiteral("f69200zz"), QColor(246, 146, 0)},    // reading stops at the first non-digit
        {QStringLiteral("123456789"), QColor(255, 255, 255)}, // too large: all ones
        {QStringLiteral("zz"), QColor(0, 0, 0)},
        {QStringLiteral(""), QColor(0, 0, 0)},
        {QString(), std::nullopt},
    };
    for (const Row &r : rows)
        EXPECT_EQ(UIColorUtil::colorFromHexString(r.text), r.expected) << r.text.toStdString();
}

TEST(NSMutableArrayUtil, EqualItemsReplaceInPlaceOthersAppend) {
    struct Item {
        int id;
        QString tag;
    };
    auto sameId = [](const Item &a, const Item &b) { return a.id == b.id; };
    QList<Item> list;
    // The list starts empty and both items share id 1, so the second replaces the first:
    // duplicates within the added items are merged too.
    NSMutableArrayUtil::zv_addUniqueObjectsFromArray(list, {{1, "first"}, {1, "second"}}, sameId);
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list[0].tag, QStringLiteral("second"));
    // Id 2 is new and goes to the end, while id 1 keeps index 0 and only its content changes.
    NSMutableArrayUtil::zv_addUniqueObjectsFromArray(list, {{2, "b"}, {1, "third"}}, sameId);
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[0].tag, QStringLiteral("third"));
    EXPECT_EQ(list[1].id, 2);
}

TEST(JXExtension, SettersChangeOnlyTheirQuantity) {
    ui::View parent(QRectF(0, 0, 375, 667));
    auto *v = new ui::View(QRectF(10, 20, 100, 50), &parent);
    // The setters move the view and keep its size: right 320 minus width 100 gives x 220, and
    // bottom 100 minus height 50 gives y 50.
    JXExtension::setRight(v, 320);
    EXPECT_EQ(ui::frame(v), QRectF(220, 20, 100, 50));
    JXExtension::setBottom(v, 100);
    EXPECT_EQ(ui::frame(v), QRectF(220, 50, 100, 50));
    // The centre 187.5 minus half the width gives left 137.5. Setting the width afterwards keeps
    // that left edge, so the centre moves.
    JXExtension::setCenterX(v, 187.5);
    EXPECT_EQ(JXExtension::left(v), 137.5);
    JXExtension::setWidth(v, 10);
    EXPECT_EQ(ui::frame(v), QRectF(137.5, 50, 10, 50));
    auto *inner = new ui::View(QRectF(5, 6, 1, 1), v);
    // Offsets add up through the parents: 137.5 + 5 is 142.5 and 50 + 6 is 56.
    EXPECT_EQ(JXExtension::ttScreenX(inner), 142.5);
    EXPECT_EQ(JXExtension::ttScreenY(inner), 56);
    EXPECT_EQ(JXExtension::screenFrame(inner), QRectF(142.5, 56, 1, 1));
}

TEST_F(ShellTest, ControllerHelpersFindTheTopAndManageChildren) {
    auto *nav = qobject_cast<ui::NavigationController *>(shell->selectedViewController());
    auto *pushed = new ui::ViewController;
    nav->pushViewController(pushed, false);
    EXPECT_EQ(SubVC::zv_topViewController(), pushed);
    auto *presented = new ui::ViewController;
    pushed->presentViewController(presented, false);
    // A presented controller wins over the top of the navigation stack, so the search goes on from
    // pushed to what it presents.
    EXPECT_EQ(SubVC::topViewControllerWithRootViewController(nav), presented);
    presented->dismissViewControllerAnimated(false);

    auto *page = new ui::ViewController;
    auto *container = new ui::View(QRectF(0, 64, 375, 300), pushed->view());
    SubVC::zv_addSubViewController(pushed, page, container);
    EXPECT_EQ(page->parentViewController(), pushed);
    // The page fills its container in the container's own coordinates, so y is 0 and not 64.
    EXPECT_EQ(ui::frame(page->view()), QRectF(0, 0, 375, 300));
    EXPECT_TRUE(page->isVisible());
    // The lookup gives the nearest owner: the page for its own view, but pushed for the container,
    // which is a plain view inside it.
    EXPECT_EQ(UIViewUtil::viewController(page->view()), page);
    EXPECT_EQ(UIViewUtil::viewController(container), pushed);
    // Only the container is resized here; the page's view must follow without another call.
    ui::setFrame(container, QRectF(0, 64, 375, 400));
    EXPECT_EQ(ui::frame(page->view()), QRectF(0, 0, 375, 400));
    SubVC::zv_removeSubViewControllerAndView(pushed, page);
    EXPECT_EQ(page->parentViewController(), nullptr);
    EXPECT_FALSE(page->isVisible());
    // After the removal the page has no parent controller, so the test deletes it itself.
    delete page;
}

TEST(UIStoryboardUtil, RegisteredScreensAreMadeUnknownOnesAreNull) {
    UIStoryboardUtil::registerViewController(QStringLiteral("ZVSettings"),
                                             QStringLiteral("ZVFeedbackViewController"),
                                             [] { return new ui::ViewController; });
    // The caller owns the screen it gets, hence the unique_ptr. An unregistered name gives null,
    // so callers must check before use.
    std::unique_ptr<ui::ViewController> made(UIStoryboardUtil::instantiateViewControllerFrom(
        QStringLiteral("ZVSettings"), QStringLiteral("ZVFeedbackViewController")));
    EXPECT_NE(made, nullptr);
    EXPECT_EQ(
        UIStoryboardUtil::instantiateViewControllerFrom(QStringLiteral("ZVSettings"), QStringLiteral("Nope")),
        nullptr);
}

TEST(UIImageUtil, ColourCropCircleAndBlur) {
    const QPixmap dot = UIImageUtil::imageWithColor(QColor(255, 0, 0, 128));
    EXPECT_EQ(dot.size(), QSize(1, 1));
    EXPECT_TRUE(dot.hasAlphaChannel());
    QImage source(40, 20, QImage::Format_ARGB32);
    source.fill(Qt::blue);
    const QPixmap pm = QPixmap::fromImage(source);
    EXPECT_EQ(UIImageUtil::cropImageWithX(pm, 10, 5, 8, 4).size(), QSize(8, 4));
    EXPECT_EQ(UIImageUtil::barrageImageScaleToSize(pm, QSizeF(10, 10)).size(), QSize(10, 10));
    const QPixmap circle = UIImageUtil::circleImageWithImage(pm, 4, Qt::white);
    EXPECT_EQ(circle.size(), QSize(80, 80));
    const QPixmap blurred = UIImageUtil::blurImageWithBlur(pm, 7); // out of range counts as 0.5
    EXPECT_EQ(blurred.size(), pm.size());
    EXPECT_FALSE(blurred.hasAlphaChannel());
    // Blurring a single flat colour must leave it as it was; the tolerance of 3 allows for
    // rounding. The point is the centre of the 40 by 20 picture.
    EXPECT_NEAR(QColor(blurred.toImage().pixel(20, 10)).blue(), 255, 3);
}

TEST(ZVRedBadgeView, FollowsItsCounterAndRebindingMovesTheObservation) {
    // Declared before the badge, so the badge is destroyed first and never observes a dead model.
    TestCounters counters;
    ZVRedBadgeView dot(QRectF(0, 0, 8, 8));
    EXPECT_EQ(dot.cornerRadius(), 4);
    EXPECT_EQ(dot.backgroundColor(), QColor(230, 0, 18));
    dot.bindValueOfModel(&counters, QStringLiteral("notify_sysandbroadcast"));
    EXPECT_TRUE(dot.isHidden());
    counters.setSum(2);
    EXPECT_FALSE(dot.isHidden());
    // The sum is still 2, yet the dot hides, because it now follows the other counter, which is
    // zero.
    dot.bindValueOfModel(&counters, QStringLiteral("notify_sys"));
    EXPECT_TRUE(dot.isHidden());
    // The two counters get opposite states, so a dot still following the old one would stay
    // hidden.
    counters.setSum(0);
    counters.setSys(1);
    EXPECT_FALSE(dot.isHidden());
}

TEST(ZVViewStyleConfigurator, ButtonBackgroundsPerState) {
    ui::Button b;
    ZVViewStyleConfigurator::configBtn(&b);
    EXPECT_EQ(b.currentBackgroundImage().toImage().pixelColor(0, 0), QColor(255, 172, 50));
    b.setEnabled(false);
    EXPECT_EQ(b.currentBackgroundImage().toImage().pixelColor(0, 0), QColor(128, 128, 128));
}
