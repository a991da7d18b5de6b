// The emulated system: keyboard, clicks through faded views, alerts and sheets, application states.
#include "Finger.h"
#include "UiFixture.h"

#include "platform/foundation/ManualClock.h"
#include "platform/ui/controllers/AlertView.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/system/Notifications.h"
#include "platform/ui/system/SystemKeyboard.h"
#include "platform/ui/views/Animator.h"
#include "platform/ui/views/Button.h"
#include "platform/ui/views/View.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

namespace {
// One notification as it stood when it was posted. The input is looked up at that moment and kept
// as a bare pointer, so tests compare it with a widget they know and don't dereference it.
struct Posted {
    QString name;
    QRectF begin, end;
    QWidget *input;
};

// Records every keyboard notification while it lives.
struct KeyboardNotifications {
    // The handler holds this object's address, so a recorder has to stay where it was built; its
    // QObject member already rules out copying it.
    KeyboardNotifications() {
        for (const QString &name :
             {ui::kKeyboardWillShowNotification, ui::kKeyboardDidShowNotification,
              ui::kKeyboardWillHideNotification, ui::kKeyboardDidHideNotification,
              ui::kKeyboardWillChangeFrameNotification, ui::kKeyboardDidChangeFrameNotification})
            NotificationCenter::defaultCenter().addObserver(&observer, name, [this](const Notification &n) {
                // Both frames and the input are read out here, inside the handler, so the record
                // doesn't depend on the notification lasting beyond the call.
                posted << Posted{n.name, n.userInfo.value(ui::kKeyboardFrameBeginUserInfoKey).toRectF(),
                                 n.userInfo.value(ui::kKeyboardFrameEndUserInfoKey).toRectF(),
                                 ui::keyboardTextInput(n.userInfo)};
                // Checked on each notification recorded, whichever test made the recorder. A
                // missing key would read as 0 and fail too. The tests advance the clock by 0.3,
                // just past this duration.
                EXPECT_DOUBLE_EQ(n.userInfo.value(ui::kKeyboardAnimationDurationUserInfoKey).toDouble(),
                                 0.25);
            });
    }
    QList<Posted> posted;
    // Declared after the list so that it is destroyed before it: the handlers registered under
    // this object append to that list.
    QObject observer;
};
} // namespace

// The two "will" notifications are posted while the focus changes, and the two "did" ones once the
// clock has run past the animation. The test relies on that split to find each one by its index.
TEST_F(UiTest, FocusedInputRaisesTheKeyboardWithItsNotificationsAndFrames) {
    ManualClock clock;
    auto *root = new LoggingController("root", &log);
    show(root);
    // Activating the window focuses its first input, so activate before there is one.
    QApplication::setActiveWindow(&ui::Screen::mainScreen());
    auto *input = new QLineEdit(root->view());
    auto *button = new ui::Button(root->view());
    ui::setFrame(button, QRectF(0, 300, 100, 40));
    input->show();
    button->show();
    // The keyboard is shared by the whole program, so one left up by an earlier test would make
    // the checks below meaningless.
    ASSERT_FALSE(ui::SystemKeyboard::shared().isVisible());

    // Made after the window is activated and just before the focus is set, so that index 0 is the
    // first notification of this focus change.
    KeyboardNotifications notifications;
    QList<Posted> &posted = notifications.posted;

    // The keyboard is 216 high. Raised, it ends at 451 + 216 = 667, and lowered it starts at 667,
    // just under the raised frame.
    const QRectF down(0, 667, 375, 216), up(0, 451, 375, 216);
    input->setFocus();
    ASSERT_TRUE(ui::SystemKeyboard::shared().isVisible());
    // The clock has not moved since the focus was set, so the "did" pair can't be here yet.
    ASSERT_EQ(posted.size(), 2);
    EXPECT_EQ(posted[0].name, ui::kKeyboardWillChangeFrameNotification);
    EXPECT_EQ(posted[1].name, ui::kKeyboardWillShowNotification);
    EXPECT_EQ(posted[1].begin, down);
    EXPECT_EQ(posted[1].end, up);
    // 0.3 is past the 0.25 of the animation, so the "did" pair joins the first two and makes four.
    clock.advance(0.3);
    ASSERT_EQ(posted.size(), 4);
    EXPECT_EQ(posted[2].name, ui::kKeyboardDidShowNotification);

    // A button never takes the focus, so tapping one leaves the keyboard up.
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(input->hasFocus());
    EXPECT_TRUE(ui::SystemKeyboard::shared().isVisible());

    // Starts the indexes at 0 again, and leaves the loop at the end with the four notifications of
    // the way down.
    posted.clear();
    ui::endEditing(root->view());
    EXPECT_FALSE(ui::SystemKeyboard::shared().isVisible());
    ASSERT_EQ(posted.size(), 2);
    EXPECT_EQ(posted[1].name, ui::kKeyboardWillHideNotification);
    // The frames are those of the way up, exchanged.
    EXPECT_EQ(posted[1].begin, up);
    EXPECT_EQ(posted[1].end, down);
    clock.advance(0.3);
    // The pairs nest: the frame change is announced first on the way down and reported last, with
    // the hiding inside it at indexes 1 and 2.
    EXPECT_EQ(posted.last().name, ui::kKeyboardDidChangeFrameNotification);
    ASSERT_EQ(posted.size(), 4);
    EXPECT_EQ(posted[2].name, ui::kKeyboardDidHideNotification);
    // Every one of them, going down too, names the input it is about.
    for (const Posted &p : posted)
        EXPECT_EQ(p.input, input) << qPrintable(p.name);
}

// A form as the screens build it: a field and a button (a send-code button) in a table. Tapping the
// button or the rows' background keeps the field's caret and the keyboard, as on the phone.
TEST_F(UiTest, AFormsButtonLeavesTheFieldItsCaret) {
    ManualClock clock;
    auto *root = new LoggingController("root", &log);
    show(root);
    QApplication::setActiveWindow(&ui::Screen::mainScreen());
    auto *table = new ui::TableView(root->view());
    ui::setFrame(table, QRectF(0, 0, 375, 400));
    auto *form = new ui::View;
    ui::setFrame(form, QRectF(0, 0, 375, 200));
    auto *code = new QLineEdit(form);
    code->setGeometry(0, 50, 200, 40);
    auto *send = new ui::Button(form);
    ui::setFrame(send, QRectF(220, 50, 100, 40));
    table->setTableFooterView(form);
    table->show();
    // The finger works on the whole screen, so the points below are mapped from the widget they
    // are meant for into the screen's coordinates.
    QWidget *screen = &ui::Screen::mainScreen();
    Finger finger(screen, &clock);

    code->setFocus();
    // Lets the keyboard finish rising, so that the taps meet a settled screen.
    clock.advance(0.3);
    // Shows that the tap did reach the button; without it, a tap that missed would leave the caret
    // alone and pass as well.
    int sent = 0;
    QObject::connect(send, &ui::Button::touchUpInside, send, [&] { ++sent; });
    finger.tap(send->mapTo(screen, QPointF(50, 20)));
    EXPECT_EQ(sent, 1);
    // The form is 200 high in a table of 400 that was given no rows, so y 300 is meant for the
    // table's own background under the form.
    finger.tap(table->mapTo(screen, QPointF(187, 300)));
    EXPECT_TRUE(code->hasFocus()) << "the form took the caret";
    EXPECT_TRUE(ui::SystemKeyboard::shared().isVisible());
    // Lowers the shared keyboard and runs its animation out before the inputs are destroyed, so
    // that the next test finds it down.
    ui::endEditing(root->view());
    clock.advance(0.3);
}

// The keyboard stays where it is when the focus passes from one input to another, yet the full set
// of notifications is posted again, now naming the new input.
TEST_F(UiTest, KeyboardNotificationsNameTheInputWhenTheFocusMovesBetweenInputs) {
    ManualClock clock;
    auto *root = new LoggingController("root", &log);
    show(root);
    QApplication::setActiveWindow(&ui::Screen::mainScreen());
    auto *first = new QLineEdit(root->view());
    auto *second = new QLineEdit(root->view());
    first->show();
    second->show();
    KeyboardNotifications notifications;
    first->setFocus();
    clock.advance(0.3);
    // Drops what the first input caused, so that the loop below sees just the move to the second.
    notifications.posted.clear();

    second->setFocus();
    const QRectF up(0, 451, 375, 216);
    // All four are there without the clock being advanced: with equal begin and end frames there
    // is no movement to wait for.
    ASSERT_EQ(notifications.posted.size(), 4);
    for (const Posted &p : notifications.posted) {
        EXPECT_EQ(p.input, second) << qPrintable(p.name);
        EXPECT_EQ(p.begin, up);
        EXPECT_EQ(p.end, up);
    }
    EXPECT_EQ(notifications.posted[1].name, ui::kKeyboardWillShowNotification);

    notifications.posted.clear();
    delete second; // the input goes away while focused: the keyboard goes down for it
    // The "will" pair has to arrive during the delete itself, and the next line reads index 1, so
    // fewer than two must stop the test here.
    ASSERT_GE(notifications.posted.size(), 2);
    EXPECT_EQ(notifications.posted[1].name, ui::kKeyboardWillHideNotification);
    clock.advance(0.3);
    EXPECT_EQ(notifications.posted.last().input, nullptr); // gone by then, and never a dangling pointer
}

TEST_F(UiTest, KeyboardKeysShowTheirCaptionsAndTypeIntoTheFocusedInput) {
    ManualClock clock;
    auto *root = new LoggingController("root", &log);
    show(root);
    QApplication::setActiveWindow(&ui::Screen::mainScreen());
    auto *text = new QLineEdit(root->view());
    auto *phone = new QLineEdit(root->view());
    // This hint selects the number pad and the digits-only filter tested below, so it is set
    // before the input gets the focus.
    phone->setInputMethodHints(Qt::ImhDigitsOnly);
    text->show();
    phone->show();
    ui::SystemKeyboard &keyboard = ui::SystemKeyboard::shared();

    // Clicks a key by its caption. The manual clock stands still by itself, so each poll of the
    // wait moves it by 0.05 until the keys are in sight. A failed ASSERT leaves just this lambda:
    // the failure is recorded and the test goes on with the next key.
    auto click = [&](const QString &caption) {
        ASSERT_TRUE(QTest::qWaitFor([&] {
            clock.advance(0.05);
            return keyboard.areKeysInSight();
        }));
        // Keys are found by the caption they show now, so "K" has a frame only after shift was
        // clicked. An empty frame means that the present layout has no such key.
        const QRectF key = keyboard.keyFrame(caption);
        ASSERT_FALSE(key.isEmpty()) << qPrintable(caption);
        QTest::mouseClick(keyboard.panel(), Qt::LeftButton, {}, key.center().toPoint(),
                          mouseDelayKeepingUp());
    };
    // A key's caption is drawn: the middle of its face holds dark pixels, the panel's margin none.
    auto captionDrawn = [&](const QString &caption) {
        const QImage picture = keyboard.panel()->grab().toImage();
        // The inset keeps the key's edges out of the scan, so that a dark border can't pass for a
        // caption. An empty frame turns inside out here and leaves no pixels to scan, so a missing
        // key counts as not drawn.
        const QRect key = keyboard.keyFrame(caption).toRect().adjusted(6, 8, -6, -8);
        for (int y = key.top(); y <= key.bottom(); ++y)
            for (int x = key.left(); x <= key.right(); ++x)
                if (qGray(picture.pixel(x, y)) < 100)
                    return true;
        return false;
    };

    text->setFocus();
    clock.advance(0.3);
    EXPECT_EQ(keyboard.layout(), ui::SystemKeyboard::Layout::Letters);
    EXPECT_TRUE(keyboard.keyCaptions().contains("q"));
    EXPECT_TRUE(captionDrawn("q"));
    EXPECT_TRUE(captionDrawn("m"));
    // Shift makes the next letter a capital (its caption too), then lets go.
    for (const QString &caption : {QString("h"), QString("i"), QStringLiteral("空格"), QStringLiteral("⇧"),
                                   QString("K"), QString("x")})
        click(caption);
    // "h", "i" and the space key give "hi ", shift makes the next one "K", and the small "x" after
    // it shows that shift lasted for one letter.
    EXPECT_EQ(text->text(), "hi Kx");
    click(QStringLiteral("⌫"));
    EXPECT_EQ(text->text(), "hi K");
    EXPECT_TRUE(text->hasFocus());
    QTest::keyClicks(text, "ey"); // the physical keyboard still types
    EXPECT_EQ(text->text(), "hi Key");

    phone->setFocus();
    // The layout follows the newly focused input at once, without the clock being advanced.
    EXPECT_EQ(keyboard.layout(), ui::SystemKeyboard::Layout::NumberPad);
    EXPECT_FALSE(keyboard.keyCaptions().contains("q"));
    EXPECT_TRUE(captionDrawn("7"));
    for (const char *caption : {"1", "3", "8"})
        click(caption);
    QTest::keyClicks(phone, "a0b-9 "); // only digits enter a number field
    // The keypad gave "138"; of "a0b-9 " just 0 and 9 get through, which makes "13809".
    EXPECT_EQ(phone->text(), "13809");
    phone->clear();
    phone->insert("12ab"); // as a paste does
    // Typed characters are judged one by one, but inserted text as a whole: "12ab" is refused
    // entirely and not cut down to "12".
    EXPECT_EQ(phone->text(), "");
    ui::endEditing(root->view());
}

// Both buttons fill the parent, and the cover, created later, lies on top. A click therefore
// reaches the lower one exactly when the cover is passed over.
TEST(HitTesting, ClicksPassThroughNearlyTransparentHiddenAndDisabledViews) {
    ui::View parent(QRectF(0, 0, 200, 200));
    auto *below = new ui::Button(&parent);
    ui::setFrame(below, QRectF(0, 0, 200, 200));
    auto *cover = new ui::Button(&parent);
    ui::setFrame(cover, QRectF(0, 0, 200, 200));
    parent.show();
    int belowClicks = 0, coverClicks = 0;
    QObject::connect(below, &ui::Button::touchUpInside, [&] { ++belowClicks; });
    QObject::connect(cover, &ui::Button::touchUpInside, [&] { ++coverClicks; });
    // QTest sends the event straight to the widget it is given, so the choice by position is made
    // by childAt. Should it find nothing, neither count rises and the case fails.
    auto clickMiddle = [&] {
        QWidget *target = parent.childAt(100, 100);
        if (target)
            QTest::mouseClick(target, Qt::LeftButton);
    };
    struct Case {
        const char *what;
        std::function<void()> set;
        bool reachesBelow;
    };
    // The order matters: the cases share one cover, and each starts from what the one before left.
    // "alpha back to 1" undoes 0.009 and "interaction on" undoes "interaction off". The values
    // 0.02 and 0.009 lie on either side of the limit below which a view lets clicks through.
    const Case cases[] = {
        {"opaque", [&] { ui::setAlpha(cover, 1); }, false},
        {"alpha 0.02", [&] { ui::setAlpha(cover, 0.02); }, false},
        {"alpha 0.009", [&] { ui::setAlpha(cover, 0.009); }, true},
        {"alpha back to 1", [&] { ui::setAlpha(cover, 1); }, false},
        {"interaction off", [&] { ui::setUserInteractionEnabled(cover, false); }, true},
        {"interaction on", [&] { ui::setUserInteractionEnabled(cover, true); }, false},
        {"hidden", [&] { cover->hide(); }, true},
    };
    for (const Case &c : cases) {
        // Counts start afresh for each case, so a click that reached both buttons, or arrived
        // twice, fails.
        belowClicks = coverClicks = 0;
        c.set();
        clickMiddle();
        EXPECT_EQ(belowClicks, c.reachesBelow ? 1 : 0) << c.what;
        EXPECT_EQ(coverClicks, c.reachesBelow ? 0 : 1) << c.what;
    }
}

// A fade that allows user interaction keeps a view taking the press while the user sees it: until
// a fade-out has ended, and from the start of a fade-in. Any other fade goes by the new alpha.
TEST(HitTesting, AFadeAllowingInteractionTakesPressesUntilItEnds) {
    ManualClock clock;
    ui::View parent(QRectF(0, 0, 200, 200));
    auto *cover = new ui::Button(&parent);
    ui::setFrame(cover, QRectF(0, 0, 200, 200));
    parent.show();
    // Asks who would get a press without sending one, so the question can be repeated in mid-fade
    // without side effects.
    const auto takesThePress = [&] { return parent.childAt(100, 100) == cover; };
    const ui::AnimationOptions pressable{.allowUserInteraction = true};
    ui::Animator::animate(0.5, {ui::Change::alphaTo(cover, 0)}, {}, pressable);
    EXPECT_TRUE(takesThePress()) << "fading out";
    clock.advance(0.45);
    EXPECT_TRUE(takesThePress()) << "nearly faded out";
    // 0.45 + 0.1 is past the 0.5 of the fade.
    clock.advance(0.1);
    EXPECT_FALSE(takesThePress()) << "faded out";
    // Starts from alpha 0, where the view was just passed over; the press is taken from the first
    // moment, before the clock moves.
    ui::Animator::animate(0.5, {ui::Change::alphaTo(cover, 1)}, {}, pressable);
    EXPECT_TRUE(takesThePress()) << "fading in";
    clock.advance(0.2);
    // Without the options, the new alpha of 0 counts at once, although the fade it replaces was
    // pressable and the view is still partly visible.
    ui::Animator::animate(0.5, {ui::Change::alphaTo(cover, 0)});
    EXPECT_FALSE(takesThePress()) << "taken over by a plain fade-out";
    ui::Animator::animate(0.5, {ui::Change::alphaTo(cover, 1)});
    ui::Animator::animate(0.5, {ui::Change::alphaTo(cover, 0)}, {}, pressable);
    // The clock has not moved since the pressable fade-out began. Removing it must also end its
    // hold on presses, or a view bound for alpha 0 would go on taking them.
    ui::Animator::removeAllAnimations(cover);
    EXPECT_FALSE(takesThePress()) << "a fade-out cut short";
}

TEST_F(UiTest, AlertsAndSheetsAnswerByCallbackWithTheButtonIndex) {
    ManualClock clock;
    show(new LoggingController("root", &log));
    QList<int> answers;
    auto *alert = new ui::AlertView(QStringLiteral("您暂未登录,是否立刻登录?"), {}, QStringLiteral("取消"),
                                    {QStringLiteral("登录")});
    alert->setTag(103);
    alert->setClickedHandler([&](int i) { answers << i; });
    alert->show(); // returns at once: no loop of its own
    EXPECT_EQ(ui::AlertBase::visibleAlerts().size(), 1);
    // The cancel button comes first in an alert, so the other title has index 1 and its button is
    // named "button1".
    EXPECT_EQ(alert->cancelButtonIndex(), 0);
    QTest::mouseClick(alert->findChild<ui::Button *>(QStringLiteral("button1")), Qt::LeftButton);
    // The answer is there right after the click; the alert leaves the visible list only once the
    // clock has run its closing out.
    EXPECT_EQ(answers, QList<int>{1});
    clock.advance(0.3);
    EXPECT_TRUE(ui::AlertBase::visibleAlerts().isEmpty());

    // Sheets built the phone's way: destructive, others, cancel last.
    ui::ActionSheet byTitles(QStringLiteral("请选择举报类型"), QStringLiteral("取消"), {},
                             {QStringLiteral("欺诈广告"), QStringLiteral("色情低俗")});
    // With no destructive title, the two others take indexes 0 and 1 and cancel comes last as 2.
    // This sheet is asked for its index and not shown.
    EXPECT_EQ(byTitles.cancelButtonIndex(), 2);
    // Or button by button with the cancel button first.
    auto *sheet = new ui::ActionSheet(QStringLiteral("播放清晰度"));
    // A button added to an empty sheet gets index 0, which is then named as the cancel button. The
    // tap outside the sheet below must answer with that index.
    sheet->setCancelButtonIndex(sheet->addButtonWithTitle(QStringLiteral("取消")));
    sheet->addButtonWithTitle(QStringLiteral("高清"));
    sheet->setClickedHandler([&](int i) { answers << i; });
    bool dismissed = false;
    sheet->setDismissHandler([&] { dismissed = true; });
    sheet->show();
    clock.advance(0.3);
    // A tap on the dimmed area above the sheet is the cancel button.
    QTest::mouseClick(sheet, Qt::LeftButton, {}, QPoint(100, 50));
    // The 1 is the alert's answer from above; the sheet adds 0 to the same list.
    EXPECT_EQ(answers, (QList<int>{1, 0}));
    clock.advance(0.3);
    EXPECT_TRUE(dismissed);
}

// The observers are registered before the window is shown and the list is compared as a whole, so
// an extra, repeated or misplaced notification fails as surely as a missing one.
TEST(ApplicationStates, MinimiseAndRestoreAreResignAndBecomeActive) {
    QStringList seen;
    QObject observer;
    for (const QString &name :
         {ui::kApplicationWillResignActiveNotification, ui::kApplicationDidEnterBackgroundNotification,
          ui::kApplicationWillEnterForegroundNotification, ui::kApplicationDidBecomeActiveNotification})
        NotificationCenter::defaultCenter().addObserver(&observer, name,
                                                        [&](const Notification &n) { seen << n.name; });
    ui::Screen &screen = ui::Screen::mainScreen();
    screen.show();
    screen.setWindowState(Qt::WindowMinimized);
    // The change of window state is delivered through the event loop, so it must run before the
    // application's state is read.
    QCoreApplication::processEvents();
    EXPECT_EQ(ui::Application::shared().applicationState(), ui::Application::State::Background);
    screen.setWindowState(Qt::WindowNoState);
    QCoreApplication::processEvents();
    EXPECT_EQ(seen, (QStringList{ui::kApplicationWillResignActiveNotification,
                                 ui::kApplicationDidEnterBackgroundNotification,
                                 ui::kApplicationWillEnterForegroundNotification,
                                 ui::kApplicationDidBecomeActiveNotification}));
    EXPECT_EQ(ui::Application::shared().applicationState(), ui::Application::State::Active);
}

TEST_F(UiTest, SheetAndAlertRowsAreSeparatedByLinesAndTheAlertIsRoundAtEveryCorner) {
    ManualClock clock;
    show(new LoggingController("root", &log));
    const QColor separator(220, 220, 224);
    // Every row boundary of the sheet carries a line, the title's included.
    auto *sheet = new ui::ActionSheet(QStringLiteral("播放清晰度"), QStringLiteral("取消"), {},
                                      {"1", "2", "3", "4", "5"});
    sheet->show();
    clock.advance(0.3);
    // The buttons' geometry is relative to their parent, so grabbing that parent lets row
    // positions serve directly as picture coordinates.
    QWidget *panel = sheet->findChild<ui::Button *>(QStringLiteral("button0"))->parentWidget();
    const QImage sheetPicture = panel->grab().toImage();
    for (int i = 0; i < 5; ++i) {
        const QRect row = sheet->findChild<ui::Button *>(QStringLiteral("button%1").arg(i))->geometry();
        // The line is the last pixel above a row, and the row's own first pixel must differ from
        // it. x = 5 stays near the left edge, away from the titles. For button 0 this is the line
        // under the title.
        EXPECT_EQ(sheetPicture.pixelColor(5, row.top() - 1), separator) << "line above button " << i;
        EXPECT_NE(sheetPicture.pixelColor(5, row.top()), separator) << "button " << i;
    }
    // Takes the sheet down and lets it finish before the first alert is shown.
    sheet->clickButtonAtIndex(sheet->cancelButtonIndex());
    clock.advance(0.3);

    // Alerts with two and with three buttons, the cancel button counted, so that both arrangements
    // have their corners and lines checked.
    for (const QStringList &others : {QStringList{"好"}, QStringList{"一", "二"}}) {
        auto *alert =
            new ui::AlertView(QStringLiteral("提示"), QStringLiteral("内容"), QStringLiteral("取消"), others);
        alert->show();
        clock.advance(0.3);
        QWidget *box = alert->findChild<ui::Button *>(QStringLiteral("button0"))->parentWidget();
        // The whole alert is grabbed and not just its box, because the corners are compared with
        // the dimmed area around the box.
        const QImage picture = alert->grab().toImage();
        const QRect b = box->geometry();
        // The corners show the dimmed screen, all four alike; just inside them the box.
        const QColor dim = picture.pixelColor(b.left() - 5, b.top() - 5);
        for (const QPoint &corner : {b.topLeft(), b.topRight(), b.bottomLeft(), b.bottomRight()})
            EXPECT_EQ(picture.pixelColor(corner), dim) << corner.x() << "," << corner.y();
        // A point 12 in and 2 up from the corner already belongs to the box. This shows that the
        // corner is rounded off and that the box does reach down that far.
        EXPECT_NE(picture.pixelColor(b.bottomLeft() + QPoint(12, -2)), dim);
        for (int i = 0; i < alert->numberOfButtons(); ++i) {
            const QRect row = alert->findChild<ui::Button *>(QStringLiteral("button%1").arg(i))->geometry();
            // The rows are placed relative to the box and the picture is of the alert, hence the
            // box's top left is added.
            EXPECT_EQ(picture.pixelColor(b.topLeft() + QPoint(row.center().x(), row.top() - 1)), separator)
                << i;
        }
        // Closes this alert before the next one is built.
        alert->clickButtonAtIndex(0);
        clock.advance(0.3);
    }
}
