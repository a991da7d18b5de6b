/*
 * Passes plain text to and from the desktop clipboard, reading an empty string when Qt gives no
 * clipboard.
 */
#include "platform/ui/system/Clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

namespace ui {

QString Clipboard::string() {
    QClipboard *c = QGuiApplication::clipboard();
    return c ? c->text() : QString();
}

void Clipboard::setString(const QString &text) {
    if (QClipboard *c = QGuiApplication::clipboard())
        c->setText(text);
}

} // namespace ui
