#pragma once

#include <QtGlobal>

// The number on the application's icon. Qt 6.4 has no way to show it on the desktop, so it
// is kept here for whoever shows it (and for tests).
class AppIconBadge {
public:
    static void setNumber(qint64 number);
    static qint64 number();
};
