#pragma once

#include "app/net/ZVModel.h"
#include "app/router/ZVJumpItemProtocol.h"
#include "discovery/EventItem.h"
#include "discovery/GameItem.h"
#include "discovery/SectionStyle.h"

#include <QSizeF>

#include <memory>

// One section of the columns screen: an optional titled header whose "more" button shows when
// the section has a jump type, and the events (style 21) or games (style 22) of its cells. Built
// by the JSON-to-model mapper, events and games too. Sections are equal when their names are.
class ColumnCategoryItem : public ZVModel, public ZVJumpItemProtocol {
    ZV_RECORD(ColumnCategoryItem)
    ZV_FIELD(QString, name, setName)
    ZV_FIELD(QString, title, setTitle)
    ZV_FIELD(QString, style, setStyle)
    ZV_JUMP_FIELD(QString, jump_type, setJump_type)
    ZV_JUMP_FIELD(QString, jump_id, setJump_id)
    ZV_FIELD(QList<std::shared_ptr<EventItem>>, events, setEvents)
    ZV_FIELD(QList<std::shared_ptr<GameItem>>, games, setGames)
public:
    enum Style : qint64 {
        StyleBigRoom = SectionStyle::BigRoom,
        StyleSmallRoom = SectionStyle::SmallRoom,
        StyleEvent = 21,
        StyleGame = 22,
        StyleLongAd = SectionStyle::LongAd,
        StyleShortAd = SectionStyle::ShortAd,
    };
    // What a cell of the section shows.
    enum class CellKind { Event, Game, Fallback };

    static QString tableName() { return QStringLiteral("column_category_item"); }
    static QString tablePrimaryKey() { return QStringLiteral("name"); }
    QString modelPrimaryKey() const override { return QStringLiteral("name"); }

    // The integer value of `style` (0 when absent or not a number).
    qint64 styleValue() const { return SectionStyle::value(m_style); }
    // Cells in the section: the larger of the two lists.
    qsizetype itemCount() const;
    CellKind cellKind() const;
    // The size of a cell on a screen `screenWidth` points wide; 0 x 0 for a style not in the table.
    QSizeF itemSize(double screenWidth) const;
    // Whether the section has a header (a title, even an empty one).
    bool hasHeader() const { return !m_title.isNull(); }
    bool showsMoreButton() const { return !m_jump_type.isEmpty(); }

    // The record a tap on `row` opens: the event at that row when the section has events, else
    // the game; nothing for a row only the other list reaches.
    std::shared_ptr<ZVJumpItemProtocol> recordAt(qsizetype row) const;
    // The cell's event or game at `row`, as its kind shows it; nothing past the end of that list.
    std::shared_ptr<EventItem> eventAt(qsizetype row) const;
    std::shared_ptr<GameItem> gameAt(qsizetype row) const;

    QString jumpTitle() const override { return title(); }
    QJsonObject jumpRecordJson() const override;
};
