// The emulated keyboard judges a press by when it was made, the time its event carries, not by
// when a busy main thread comes to handle it: the number pad's "下一项" tapped as the eleventh
// digit hands the caret to the password must not type the "," that the letters put there.
#include "KeyboardFixture.h"

#include "platform/ui/system/SystemKeyboard.h"

#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>

#include <cmath>

using namespace keyboardtest;

TEST_F(KeyboardTest, APressCountsOnTheKeysInSightWhenItWasMade) {
    auto *number = new QLineEdit(root->view());
    number->setInputMethodHints(Qt::ImhDigitsOnly);
    ui::setReturnKeyType(number, ui::ReturnKeyType::Next);
    auto *password = new QLineEdit(root->view());
    password->setEchoMode(QLineEdit::Password);
    number->show();
    password->show();
    ui::SystemKeyboard &keyboard = ui::SystemKeyboard::shared();
    const auto now = [] { return Clock::monotonicSeconds(); };
    // A quick tap as the window system hands it over, stamped on a clock of its own (milliseconds
    // from another origin): made at `madeAt` on ours.
    const auto tap = [&](QPointF at, double madeAt) {
        QWidget *panel = keyboard.panel();
        for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            const bool press = type == QEvent::MouseButtonPress;
            QMouseEvent event(type, at, panel->mapToGlobal(at), Qt::LeftButton,
                              press ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            event.setTimestamp(quint64(7'000'000 + std::llround(madeAt * 1000)));
            QApplication::sendEvent(panel, &event);
        }
    };
    const auto keysInSight = [&] {
        return QTest::qWaitFor([&] {
            clock->advance(0.05);
            return keyboard.areKeysInSight();
        });
    };

    // The keyboard rises and comes to rest in sight.
    number->setFocus();
    ASSERT_TRUE(keysInSight());
    settle();
    QTest::qWait(20);

    const struct {
        const char *what;
        double made, handled; // seconds after the letters came into sight
        bool types;
    } cases[] = {
        {"made on the pad, handled once the letters had long been in sight", -0.1, 0.6, false},
        {"made as the letters came into sight, handled late", 0, 0.5, false},
        {"made before they had been in sight for 0.3 s", 0.25, 0.3, false},
        {"made 0.3 s after they came into sight", 0.3, 0.3, true},
        {"made after, handled late", 0.4, 1.5, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        number->setFocus();
        ASSERT_TRUE(keysInSight());
        const QPointF next = keyboard.keyFrame(QStringLiteral("下一项")).center();
        tap(keyboard.keyFrame("1").center(), now()); // handled as it is made
        // The eleventh digit hands the caret on; the letters are drawn where the pad was.
        password->setFocus();
        keyboard.panel()->repaint();
        const double shown = now();
        ASSERT_TRUE(keyboard.keyFrame(",").contains(next));
        ASSERT_FALSE(keyboard.areKeysInSight());
        clock->advance(c.handled);
        const QString before = password->text();
        tap(next, shown + c.made);
        EXPECT_EQ(password->text(), before + (c.types ? "," : ""));
    }
    ui::endEditing(root->view());
}
