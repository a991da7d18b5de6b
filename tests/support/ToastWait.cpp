/*
 * Looks through the labels inside the current toast bars, running the event loop between looks,
 * until one label's whole text equals the wanted text.
 */
#include "ToastWait.h"

#include "app/TipManager.h"

#include <QLabel>
#include <QTest>
#include <QWidget>

bool zorvtest::toastShown(const QString &text) {
    return QTest::qWaitFor(
        [&] {
            for (QWidget *bar : TipManager::bars())
                for (const QLabel *label : bar->findChildren<QLabel *>())
                    if (label->text() == text)
                        return true;
            return false;
        },
        10000);
}
