/*
 * Holds one section of the columns screen, filled from JSON, and works out its cell count, cell
 * kind, cell size and tap targets. The style decides the kind and size of the cells, whereas the
 * tap target depends only on whether there are events.
 */
#include "discovery/ColumnCategoryItem.h"

#include "app/net/ZVJSONMapper.h"
#include "discovery/ActHotGameCollectionCell.h"

ZV_RECORD_CLASS(ColumnCategoryItem, &ZVModel::staticRecordClass(),
                zvField(&ColumnCategoryItem::m_name, "name").mapped(),
                zvField(&ColumnCategoryItem::m_title, "title").mapped(),
                zvField(&ColumnCategoryItem::m_style, "style").mapped(),
                zvField(&ColumnCategoryItem::m_jump_type, "jump_type").mapped(),
                zvField(&ColumnCategoryItem::m_jump_id, "jump_id").mapped(),
                zvField(&ColumnCategoryItem::m_events, "events").mapped(),
                zvField(&ColumnCategoryItem::m_games, "games").mapped())

qsizetype ColumnCategoryItem::itemCount() const {
    // With 3 events and 5 games the section has 5 cells, and eventAt returns null for rows 3 and
    // 4.
    return std::max(m_events.size(), m_games.size());
}

ColumnCategoryItem::CellKind ColumnCategoryItem::cellKind() const {
    // A style counts only if its own list has entries: style 21 with no events but three games
    // gives Fallback, not Game.
    const qint64 style = styleValue();
    if (style == StyleEvent && !m_events.isEmpty())
        return CellKind::Event;
    if (style == StyleGame && !m_games.isEmpty())
        return CellKind::Game;
    return CellKind::Fallback;
}

QSizeF ColumnCategoryItem::itemSize(double screenWidth) const {
    const double w = screenWidth;
    switch (styleValue()) {
    case StyleEvent: {
        // Two cells share a row, with 30 points kept for spacing: a width of 350 gives cells of
        // 160 x 90.
        const double half = (w - 30) / 2;
        return {half, half * 9 / 16};
    }
    case StyleGame:
        return ActHotGameCollectionCell::cellSize(w);
    default:
        return SectionStyle::cellSize(styleValue(), w).value_or(QSizeF(0, 0));
    }
}

std::shared_ptr<EventItem> ColumnCategoryItem::eventAt(qsizetype row) const {
    return row >= 0 && row < m_events.size() ? m_events.at(row) : nullptr;
}

std::shared_ptr<GameItem> ColumnCategoryItem::gameAt(qsizetype row) const {
    return row >= 0 && row < m_games.size() ? m_games.at(row) : nullptr;
}

std::shared_ptr<ZVJumpItemProtocol> ColumnCategoryItem::recordAt(qsizetype row) const {
    // A section with two lists of different lengths: the list the taps use decides; its rows
    // past its end open nothing.
    if (!m_events.isEmpty())
        return eventAt(row);
    return gameAt(row);
}

QJsonObject ColumnCategoryItem::jumpRecordJson() const {
    return ZVJSONMapper::toJSONObject(*this);
}
