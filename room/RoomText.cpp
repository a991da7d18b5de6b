/*
 * Copies the format's stretches between marks and puts values in between; values left over after
 * the last mark are dropped.
 */
#include "room/RoomText.h"

QString RoomText::fill(const QString &format, const QStringList &values) {
    static const QString kMark = QStringLiteral("%@");
    QString out;
    out.reserve(format.size() + 16 * values.size());
    qsizetype from = 0;
    qsizetype next = 0;
    for (qsizetype at = format.indexOf(kMark); at >= 0; at = format.indexOf(kMark, from)) {
        out += QStringView(format).mid(from, at - from);
        if (next < values.size())
            out += values.at(next++);
        // Resuming behind the mark in the format makes "%@: %@" with "%@" and "hi" give "%@: hi".
        from = at + kMark.size();
    }
    out += QStringView(format).mid(from);
    return out;
}
