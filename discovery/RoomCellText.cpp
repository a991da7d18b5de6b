/*
 * Works out the room cells' texts from a feed record, with no view involved. An absent optional
 * tells the cell to hide that line, so the difference between a null and an empty string matters
 * here.
 */
#include "discovery/RoomCellText.h"

#include "app/net/IdsFeedItem.h"
#include "app/util/UIColor+Util.h"
#include "app/util/YTExtension.h"

#include <QRegularExpression>
#include <QSizeF>

SmallRoomCellText smallRoomCellText(const IdsFeedItem &item) {
    SmallRoomCellText t;
    t.title = item.title().isEmpty() ? item.room_name() : item.title();
    const QString anchor = item.nick_name().isEmpty() ? item.room_name() : item.nick_name();
    // Only a null string drops the line; an empty but non-null name still yields a value, and the
    // cell then shows an empty line.
    if (!anchor.isNull())
        t.anchor = anchor;
    // A play date wins over the audience, so a history record shows its watch time even when it
    // also carries an online count.
    if (item.lastPlayDate() > 0)
        t.second =
            RoomCellLine{QStringLiteral("my_history_time"), yt_friendlyTimeString(item.lastPlayDate())};
    else if (!item.online().isNull())
        t.second = RoomCellLine{QStringLiteral("Home_list_viewer_s"), item.friendlyOnlineString()};
    if (!item.tag().isEmpty()) {
        t.tag = item.tag();
        t.tagColor = roomTagColor(item.tag_color());
    }
    return t;
}

BigRoomCellText bigRoomCellText(const IdsFeedItem &item) {
    BigRoomCellText t;
    t.title = item.title();
    if (!item.game_name().isEmpty())
        t.game = item.game_name();
    if (!item.nick_name().isNull())
        t.anchor = item.nick_name();
    if (!item.online().isNull())
        t.audience = item.friendlyOnlineString();
    return t;
}

std::optional<QColor> roomTagColor(const QString &text) {
    // Anchored at both ends, so "#FF8800" and "ff8800" pass while "F80" and an eight-digit value
    // give no colour.
    static const QRegularExpression hex(QStringLiteral("^#?[0-9A-Fa-f]{6}$"));
    if (text.isNull() || !hex.match(text.trimmed()).hasMatch())
        return std::nullopt;
    return UIColorUtil::colorFromHexString(text.trimmed());
}

bool showsPictureWhole(const QSizeF &pictureSize) {
    return pictureSize.width() < pictureSize.height();
}
