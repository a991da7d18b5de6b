#pragma once

#include <QString>

namespace ui {

// The phone's general pasteboard, over the desktop clipboard.
class Clipboard {
public:
    static QString string();
    static void setString(const QString &text);
};

} // namespace ui
