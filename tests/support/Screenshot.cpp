#include "Screenshot.h"

#include "platform/ui/system/Window.h"
#include "platform/ui/views/Animator.h"
#include "platform/ui/views/Button.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QSet>
#include <QTest>
#include <QTextEdit>

#include <algorithm>

namespace zorvtest {

namespace {

// A widget's texts as a user reads them: a label's, a button's current title, a field's text or,
// when empty, its hint.
QStringList textsOf(const QWidget *w) {
    if (auto *label = qobject_cast<const QLabel *>(w))
        return {label->text()};
    if (auto *button = qobject_cast<const ui::Button *>(w))
        return {button->currentTitle()};
    if (auto *button = qobject_cast<const QAbstractButton *>(w))
        return {button->text()};
    if (auto *field = qobject_cast<const QLineEdit *>(w))
        return {field->text().isEmpty() ? field->placeholderText() : field->text()};
    if (auto *edit = qobject_cast<const QTextEdit *>(w))
        return {edit->toPlainText().isEmpty() ? edit->placeholderText() : edit->toPlainText()};
    if (auto *edit = qobject_cast<const QPlainTextEdit *>(w))
        return {edit->toPlainText().isEmpty() ? edit->placeholderText() : edit->toPlainText()};
    return {};
}

// Where `w` shows on the phone screen; empty when hidden, clipped away or outside it.
QRect onScreen(const QWidget *w) {
    const ui::Screen &screen = ui::Screen::mainScreen();
    if (!w->isVisible() || w->visibleRegion().isEmpty())
        return {};
    if (w != &screen && !screen.isAncestorOf(w))
        return {};
    const QRect area(w->mapTo(&screen, QPoint(0, 0)), w->size());
    return area & screen.rect();
}

// How many different colours a sparse sample of `image` holds, up to `enough`.
int coloursIn(const QImage &image, int enough) {
    QSet<QRgb> seen;
    const int stepX = std::max(1, image.width() / 40), stepY = std::max(1, image.height() / 40);
    for (int y = 0; y < image.height(); y += stepY)
        for (int x = 0; x < image.width(); x += stepX) {
            seen.insert(image.pixel(x, y));
            if (seen.size() >= enough)
                return enough;
        }
    return seen.size();
}

// Where `w` lies on the phone screen, clipped by its ancestors; empty when hidden or outside it.
// Unlike onScreen(), a widget whose own opaque children cover it (a picture drawn by its surface)
// is still there.
QRect withinScreen(const QWidget *w) {
    const ui::Screen &screen = ui::Screen::mainScreen();
    if (!w->isVisible() || (w != &screen && !screen.isAncestorOf(w)))
        return {};
    QRect area(w->mapTo(&screen, QPoint(0, 0)), w->size());
    for (const QWidget *p = w->parentWidget(); p && p != &screen; p = p->parentWidget())
        area &= QRect(p->mapTo(&screen, QPoint(0, 0)), p->size());
    return area & screen.rect();
}

} // namespace

QStringList visibleTexts() {
    struct Seen {
        QRect where;
        QString text;
    };
    QList<Seen> seen;
    for (const QWidget *w : ui::Screen::mainScreen().findChildren<QWidget *>()) {
        const QRect where = onScreen(w);
        if (where.isEmpty())
            continue;
        for (const QString &text : textsOf(w))
            if (!text.trimmed().isEmpty())
                seen.append({where, text});
    }
    std::stable_sort(seen.begin(), seen.end(), [](const Seen &a, const Seen &b) {
        return a.where.top() != b.where.top() ? a.where.top() < b.where.top()
                                              : a.where.left() < b.where.left();
    });
    QStringList out;
    for (const Seen &s : seen)
        out << s.text;
    return out;
}

::testing::AssertionResult showsPicture(const QWidget *area) {
    QCoreApplication::processEvents();
    const QRect where = area ? withinScreen(area) : QRect();
    if (where.isEmpty())
        return ::testing::AssertionFailure() << "the picture's area is not on the screen";
    const QImage shot = ui::Screen::mainScreen().grab(where).toImage();
    // A frame of a moving picture or a photo has many colours; a blank or a placeholder few.
    const int colours = coloursIn(shot, 16);
    if (colours < 16)
        return ::testing::AssertionFailure() << "the picture's area shows only " << colours << " colours";
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult saveScreenshot(const QString &name, const QStringList &mustShow) {
    QCoreApplication::processEvents();
    const QPixmap shot = ui::Screen::mainScreen().grab();
    if (shot.isNull())
        return ::testing::AssertionFailure() << name.toStdString() << ": no picture of the screen";
    if (coloursIn(shot.toImage(), 2) < 2)
        return ::testing::AssertionFailure() << name.toStdString() << ": the screen is one flat colour";
    const QStringList texts = visibleTexts();
    QStringList missing;
    for (const QString &want : mustShow)
        if (std::none_of(texts.begin(), texts.end(), [&](const QString &t) { return t.contains(want); }))
            missing << want;
    if (!missing.isEmpty())
        return ::testing::AssertionFailure()
               << name.toStdString() << ": not shown: \""
               << missing.join(QStringLiteral("\", \"")).toStdString() << "\"; shown: \""
               << texts.join(QStringLiteral("\", \"")).toStdString() << "\"";
    const QString dir = qEnvironmentVariable("ZORV_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return ::testing::AssertionSuccess();
    QDir().mkpath(dir);
    if (!shot.save(dir + QLatin1Char('/') + name + QStringLiteral(".png")))
        return ::testing::AssertionFailure()
               << name.toStdString() << ": could not write the picture to " << dir.toStdString();
    return ::testing::AssertionSuccess();
}

} // namespace zorvtest

bool zorvtest::animationsEnded(int timeoutMs) {
    return QTest::qWaitFor([] { return ui::Animator::runningCount() == 0; }, timeoutMs);
}
