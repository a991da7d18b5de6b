#pragma once

#include <QColor>
#include <QString>

#include <optional>

// Helpers on colours.
namespace UIColorUtil {

// "#f69200", "0xf69200" and "f69200" are RGB (246, 146, 0), alpha 1. Read as the platform's
// hexadecimal scan: leading white space skipped, an optional 0x, up to the first non-hex character,
// too large for 32 bits reads as all ones; the low 24 bits are the colour. No hex digits gives black;
// no text (a null string) gives no colour.
std::optional<QColor> colorFromHexString(const QString &text);

} // namespace UIColorUtil
