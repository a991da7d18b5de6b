#pragma once

#include <QRect>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <gtest/gtest.h>

class QWidget;

namespace zorvtest {

// Grabs the phone screen as people see it and looks at it: the picture must not be one flat
// colour, and each of `mustShow` must be the text (or part of it) of a widget a user can see on
// it (a label, a button's title, a text field's text or hint, shown, and inside the screen). Only
// with ZORV_SCREENSHOT_DIR set (scripts/screenshots) is the picture written, as NAME.png in that
// folder. Fails, saying what is missing, when the grab, a check or the write failed.
::testing::AssertionResult saveScreenshot(const QString &name, const QStringList &mustShow = {});

// The texts of the widgets a user can see on the phone screen, top to bottom.
QStringList visibleTexts();

// Whether the part of the phone screen that `area` covers shows a picture (a video frame, a
// photo): visible, and far from one flat colour.
::testing::AssertionResult showsPicture(const QWidget *area);

// Runs the event loop until no animation runs (the toolkit's, on the real clock), at most
// `timeoutMs`; whether they ended. An endless one (a spinner) keeps it waiting to the end.
bool animationsEnded(int timeoutMs = 5000);

} // namespace zorvtest

// For a test that only takes pictures for people to look at: it runs under scripts/screenshots
// (which sets ZORV_SCREENSHOT_DIR) and is skipped elsewhere, ctest included.
#define ZORV_PICTURES_ONLY()                                                                                 \
    if (qEnvironmentVariableIsEmpty("ZORV_SCREENSHOT_DIR"))                                                  \
    GTEST_SKIP() << "pictures only (scripts/screenshots)"
