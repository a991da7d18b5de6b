// Sheets that never trap the user (whatever a transition put beside a presented screen leaves with
// it, however it ends), and the phone's wheel date picker.
#include "Finger.h"
#include "UiFixture.h"

#include "platform/foundation/ManualClock.h"
#include "platform/ui/system/SystemKeyboard.h"
#include "platform/ui/views/DatePicker.h"
#include "platform/ui/views/PickerWheel.h"
#include "platform/ui/views/View.h"

#include <QApplication>
#include <QPointer>
#include <QTest>
#include <QWheelEvent>

namespace {

// A sheet over a dimming layer of its own, as the app's fade transition makes it.
class DimmingSheet : public ui::ViewController,
                     public ui::TransitioningDelegate,
                     public ui::AnimatedTransitioning {
public:
    DimmingSheet() {
        setModalPresentationStyle(ui::ModalPresentationStyle::Custom);
        setTransitioningDelegate(this);
    }
    ui::AnimatedTransitioning *animationControllerForPresented(ui::ViewController *,
                                                               ui::ViewController *) override {
        return this;
    }
    ui::AnimatedTransitioning *animationControllerForDismissed(ui::ViewController *) override { return this; }
    double transitionDuration(const ui::TransitionContext &) override { return 0.3; }
    void animateTransition(ui::TransitionContext &ctx) override {
        if (ctx.isPresenting) {
            auto *dim = new ui::View(ui::bounds(ctx.containerView), ctx.containerView);
            dim->setBackgroundColor(QColor(0, 0, 0, 128));
            dim->show();
            ctx.toViewController->view()->raise();
            ctx.toViewController->addPresentationView(dim);
            dimming = dim;
        }
        ctx.completeTransition(true);
    }
    QPointer<QWidget> dimming;
};

TEST_F(UiTest, APresentedScreensDimmingLeavesWithItHoweverItEnds) {
    ManualClock clock;
    auto *root = new LoggingController("root", &log);
    show(root);
    enum class End { Animated, NotAnimated, AnimatedUnderAnother, Deleted };
    for (End end : {End::Animated, End::NotAnimated, End::AnimatedUnderAnother, End::Deleted}) {
        SCOPED_TRACE(int(end));
        auto *sheet = new DimmingSheet;
        root->presentViewController(sheet, true);
        clock.advance(0.5);
        ASSERT_TRUE(sheet->dimming);
        QPointer<QWidget> dim = sheet->dimming;
        QPointer<DimmingSheet> second;
        switch (end) {
        case End::Animated:
            sheet->dismissViewControllerAnimated(true);
            break;
        case End::NotAnimated: // the source sheet closes so, before the picker opens
            sheet->dismissViewControllerAnimated(false);
            break;
        case End::AnimatedUnderAnother:
            second = new DimmingSheet;
            sheet->presentViewController(second, true);
            clock.advance(0.5);
            second->dismissViewControllerAnimated(true);
            clock.advance(0.5);
            EXPECT_TRUE(dim && dim->isVisible()) << "the lower sheet keeps its own dimming";
            EXPECT_FALSE(second && second->dimming && second->dimming->isVisible());
            sheet->dismissViewControllerAnimated(true);
            break;
        case End::Deleted:
            delete sheet;
            break;
        }
        clock.advance(0.5);
        EXPECT_TRUE(!dim || !dim->isVisible());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(dim);
        // Taps reach the screen below again.
        QWidget *hit = window->childAt(100, 300);
        EXPECT_TRUE(hit == root->view() || root->view()->isAncestorOf(hit));
    }
}

class WheelPicker : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        root = new LoggingController("root", &log);
        show(root);
        picker = new ui::DatePicker(root->view());
        ui::setFrame(picker, QRectF(0, 400, 375, 150));
        picker->show();
        picker->setDateRange(QDate(1926, 1, 1), QDate(2026, 6, 15));
        picker->setDate(QDate(2006, 1, 1));
        QObject::connect(picker, &ui::DatePicker::dateChanged, [this](const QDate &d) { changes << d; });
    }
    // A slow drag on a wheel, by whole rows (positive: the wheel turns up, to later rows).
    void turn(ui::PickerWheel *wheel, int rows) {
        const QPointF middle =
            wheel->mapTo(root->view(), QPointF(wheel->width() / 2.0, wheel->height() / 2.0));
        slowDrag(middle, QPointF(0, -rows * ui::PickerWheel::kRowHeight));
    }
    // A drag that stops before the finger lifts: no flick, the wheel rests where it is nearest.
    void slowDrag(QPointF from, QPointF delta) {
        Finger(root->view(), &clock, 0.05).dragAndHold(from, delta, 20);
        for (int i = 0; i < 40; ++i)
            clock.advance(0.05);
    }
    bool onARow(ui::PickerWheel *wheel) const {
        const qreal y = wheel->contentOffset().y() + wheel->contentInset().top();
        return std::abs(y - wheel->selectedRow() * ui::PickerWheel::kRowHeight) < 0.5;
    }

    ManualClock clock;
    LoggingController *root = nullptr;
    ui::DatePicker *picker = nullptr;
    QList<QDate> changes;
};

TEST_F(WheelPicker, WheelsScrollSnapAndNameTheDate) {
    turn(picker->yearWheel(), 3);
    EXPECT_EQ(picker->date(), QDate(2009, 1, 1));
    EXPECT_TRUE(onARow(picker->yearWheel()));
    EXPECT_EQ(changes, QList<QDate>{QDate(2009, 1, 1)});
    EXPECT_FALSE(ui::SystemKeyboard::shared().isVisible()) << "a wheel raises no keyboard";

    // Half a row and a bit more rests on the next row; a little less stays.
    const QPointF middle = picker->monthWheel()->mapTo(root->view(), QPointF(40, 75));
    slowDrag(middle, QPointF(0, -ui::PickerWheel::kRowHeight * 0.6));
    EXPECT_EQ(picker->date(), QDate(2009, 2, 1));
    EXPECT_TRUE(onARow(picker->monthWheel()));

    // The mouse wheel turns a row a notch; a tap on a row brings it into the band.
    QWheelEvent notch(QPointF(40, 75), picker->dayWheel()->mapToGlobal(QPointF(40, 75)), {}, QPoint(0, -120),
                      Qt::NoButton, {}, Qt::NoScrollPhase, false);
    QApplication::sendEvent(picker->dayWheel(), &notch);
    clock.advance(0.5);
    EXPECT_EQ(picker->date(), QDate(2009, 2, 2));
    Finger finger(root->view(), &clock, 0.05);
    finger.tap(picker->dayWheel()->mapTo(root->view(), QPointF(40, 75 + ui::PickerWheel::kRowHeight)));
    clock.advance(0.5);
    EXPECT_EQ(picker->date(), QDate(2009, 2, 3));
}

TEST_F(WheelPicker, TheDateKeepsToItsMonthAndRange) {
    picker->setDate(QDate(2023, 1, 31));
    turn(picker->monthWheel(), 1);
    EXPECT_EQ(picker->date(), QDate(2023, 2, 28));
    EXPECT_EQ(picker->dayWheel()->rows().size(), 28);
    EXPECT_TRUE(onARow(picker->dayWheel()));

    // Past the range's end the wheels turn back to it.
    picker->setDate(QDate(2026, 1, 20));
    turn(picker->monthWheel(), 8);
    EXPECT_EQ(picker->date(), QDate(2026, 6, 15));
    EXPECT_EQ(picker->monthWheel()->selectedRow(), 5);
    EXPECT_TRUE(onARow(picker->monthWheel()));
    picker->setDate(QDate(1800, 1, 1));
    EXPECT_EQ(picker->date(), QDate(1926, 1, 1));
}

} // namespace
