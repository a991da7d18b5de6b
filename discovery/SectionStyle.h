#pragma once

#include <QSizeF>
#include <QString>

#include <optional>

// What the two kinds of server sections (home and hot list, columns) share: the styles of rooms
// and ads both lay out alike, and how a section's `style` text reads as a number.
namespace SectionStyle {

enum : qint64 {
    BigRoom = 13,
    SmallRoom = 14,
    LongAd = 91,
    ShortAd = 92,
};

// The integer value of a `style` text (0 when absent or not a number).
qint64 value(const QString &style);

// The size of one cell of a shared style on a screen `screenWidth` points wide; nothing for a
// style only one kind of section knows.
std::optional<QSizeF> cellSize(qint64 style, double screenWidth);

} // namespace SectionStyle
