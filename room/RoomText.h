#pragma once

#include <QString>
#include <QStringList>

namespace RoomText {
// The format with each "%@" replaced, left to right, by the next value, in one pass: a value
// is never read as a format, so names and lines of other viewers show as they were typed.
// A "%@" without a value left becomes the empty text.
QString fill(const QString &format, const QStringList &values);
} // namespace RoomText
