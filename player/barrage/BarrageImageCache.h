#pragma once

#include "player/barrage/BarrageTextRasterizer.h"

#include <QHash>

#include <list>

// Rasterised comment texts, least recently used first out, within a byte budget. Rooms
// repeat the same short lines ("666", emotes) all the time; each is drawn once. Images in
// use by sprites on screen are shared with the cache, not copied, so the budget bounds what
// the cache keeps alive on its own.
class BarrageImageCache {
public:
    static constexpr qsizetype kDefaultBudgetBytes = 16 * 1024 * 1024;

    explicit BarrageImageCache(qsizetype budgetBytes = kDefaultBudgetBytes) : m_budget(budgetBytes) {}

    // The cached rasterisation of the style, made and kept when missing.
    BarrageRasterizedText textImage(const BarrageTextStyle &style, qreal devicePixelRatio);

    void clear();
    qsizetype bytes() const { return m_bytes; }
    qsizetype count() const { return m_index.size(); }
    qsizetype budget() const { return m_budget; }
    void setBudget(qsizetype bytes);

private:
    struct Entry {
        QByteArray key;
        BarrageRasterizedText value;
    };
    void trim();

    qsizetype m_budget;
    qsizetype m_bytes = 0;
    std::list<Entry> m_entries; // most recently used first
    QHash<QByteArray, std::list<Entry>::iterator> m_index;
};
