/*
 * Looks rasterised texts up by style and pixel ratio; a hit moves to the front of the list, and
 * trimming drops entries from the back until the byte total fits the budget.
 */
#include "player/barrage/BarrageImageCache.h"

BarrageRasterizedText BarrageImageCache::textImage(const BarrageTextStyle &style, qreal dpr) {
    const QByteArray key = style.cacheKey(dpr);
    const auto found = m_index.constFind(key);
    if (found != m_index.cend()) {
        // Relinks the node without copying it, so the iterator stored in the index stays valid.
        m_entries.splice(m_entries.begin(), m_entries, found.value());
        return found.value()->value;
    }
    BarrageRasterizedText made = BarrageTextRasterizer::rasterize(style, dpr);
    // A text larger than the whole budget goes back uncached; adding it would make trim() evict
    // everything, itself included.
    if (made.bytes() <= m_budget) {
        m_entries.push_front(Entry{key, made});
        m_index.insert(key, m_entries.begin());
        m_bytes += made.bytes();
        trim();
    }
    return made;
}

void BarrageImageCache::clear() {
    m_index.clear();
    m_entries.clear();
    m_bytes = 0;
}

void BarrageImageCache::setBudget(qsizetype bytes) {
    m_budget = qMax<qsizetype>(0, bytes);
    trim();
}

void BarrageImageCache::trim() {
    while (m_bytes > m_budget && !m_entries.empty()) {
        m_bytes -= m_entries.back().value.bytes();
        m_index.remove(m_entries.back().key);
        m_entries.pop_back();
    }
}
