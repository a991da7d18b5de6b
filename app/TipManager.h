#pragma once

#include <QList>
#include <QString>

class QWidget;

// Short one-line messages in a coloured bar that slides down over the top of the screen, stays about a
// second and slides back up: red for errors, green for tips. No queue: every call makes its own bar.
class TipManager {
public:
    static void showError(const QString &text);
    static void showTip(const QString &text);

    // Bars that exist now (made, on screen or leaving), oldest first.
    static QList<QWidget *> bars();
};
