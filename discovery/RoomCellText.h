#pragma once

#include <QColor>
#include <QSizeF>
#include <QString>

#include <optional>

class IdsFeedItem;

// What the two room cells write into their labels, worked out from the room's record alone so the
// rules can be checked without a window. A line that is not shown has no value.
struct RoomCellLine {
    QString icon; // image name; empty when the cell's own icon stays
    QString text;
};

struct SmallRoomCellText {
    QString title;                      // the title, else the room name
    std::optional<QString> anchor;      // the nick name, else the room name; none when absent
    std::optional<RoomCellLine> second; // watch time of a history record, else the audience
    std::optional<QString> tag;         // shown only when not empty
    std::optional<QColor> tagColor;     // none for an absent or malformed colour
};

struct BigRoomCellText {
    QString title; // no fallback
    std::optional<QString> game;
    std::optional<QString> anchor;
    std::optional<QString> audience;
};

SmallRoomCellText smallRoomCellText(const IdsFeedItem &item);
BigRoomCellText bigRoomCellText(const IdsFeedItem &item);

// A tag colour: "RRGGBB" with an optional "#"; anything else gives none rather than black.
std::optional<QColor> roomTagColor(const QString &text);

// How the small cell fits a picture that arrived: a picture taller than wide is shown whole, any
// other fills the picture area.
bool showsPictureWhole(const QSizeF &pictureSize);
