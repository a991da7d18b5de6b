/*
 * Keeps element frames in the order they were added and groups those that overlap along the
 * scrolling axis into bands, so a rectangle lookup can skip whole bands. add() fills three linked
 * tables: the elements, the bands over ranges of their indexes, and a per-section index that
 * lookups by path and truncateToSection() go through. The base layout's defaults follow, with
 * invalidateLayout() passing the request on to the collection view.
 */
#include "platform/ui/lists/CollectionViewLayout.h"

#include "platform/ui/lists/CollectionView.h"

#include <algorithm>

namespace ui {

void LayoutAttributesStore::clear(Qt::Orientation axis) {
    m_axis = axis;
    m_elements.clear();
    m_bands.clear();
    m_sections.clear();
}

LayoutAttributesStore::SectionIndex &LayoutAttributesStore::sectionIndex(int section) {
    // Sections skipped on the way get empty entries whose indexes are -1, meaning nothing was
    // added there.
    if (int(m_sections.size()) <= section)
        m_sections.resize(size_t(section) + 1);
    return m_sections[size_t(section)];
}

void LayoutAttributesStore::add(const LayoutAttributes &a) {
    if (a.indexPath.section < 0 || a.indexPath.row < 0)
        return;
    const int index = int(m_elements.size());
    m_elements.push_back(a);
    SectionIndex &s = sectionIndex(a.indexPath.section);
    // truncateToSection() cuts from this index to the end, so sections have to be added in
    // ascending order.
    if (s.firstElement < 0)
        s.firstElement = index;
    switch (a.kind) {
    case ElementKind::Cell:
        if (int(s.items.size()) <= a.indexPath.row)
            s.items.resize(size_t(a.indexPath.row) + 1, -1);
        s.items[size_t(a.indexPath.row)] = index;
        break;
    case ElementKind::SectionHeader:
        s.header = index;
        break;
    case ElementKind::SectionFooter:
        s.footer = index;
        break;
    }
    const qreal mn = lo(a.frame), mx = hi(a.frame);
    // With vertical frames at 0-50, 0-50 and 60-110, the second joins the first band and the third
    // opens a new one. The min is lowered too, because a short item centred in its line may come
    // before a taller one that starts higher.
    if (!m_bands.empty() && mn < m_bands.back().max) {
        Band &b = m_bands.back();
        b.min = std::min(b.min, mn);
        b.max = std::max(b.max, mx);
        b.end = index + 1;
    } else {
        const qreal floor = m_bands.empty() ? mn : std::max(mn, m_bands.back().max);
        m_bands.push_back({floor, std::max(floor, mx), index, index + 1});
    }
}

void LayoutAttributesStore::truncateToSection(int section) {
    if (section < 0 || section >= int(m_sections.size()))
        return;
    const int first = m_sections[size_t(section)].firstElement;
    m_sections.resize(size_t(section));
    if (first < 0)
        return;
    m_elements.resize(size_t(first));
    while (!m_bands.empty() && m_bands.back().first >= first)
        m_bands.pop_back();
    if (!m_bands.empty() && m_bands.back().end > first) {
        // The last band held elements of the dropped section too: measure it again from what is left.
        Band &b = m_bands.back();
        b.end = first;
        // Only max is measured again. A min left too low merely gets the band looked at more
        // often, since each frame is still tested against the rectangle.
        b.max = b.min;
        for (int i = b.first; i < b.end; ++i)
            b.max = std::max(b.max, hi(m_elements[size_t(i)].frame));
    }
}

void LayoutAttributesStore::elementsInRect(const QRectF &rect, std::vector<LayoutAttributes> *out) const {
    const qreal top = lo(rect), bottom = hi(rect);
    // The search relies on band ends never decreasing. A band that ends exactly at the rectangle's
    // top is skipped. Matches are appended to `out`, which is not cleared here.
    auto it =
        std::partition_point(m_bands.begin(), m_bands.end(), [top](const Band &b) { return b.max <= top; });
    for (; it != m_bands.end() && it->min < bottom; ++it) {
        for (int i = it->first; i < it->end; ++i) {
            const LayoutAttributes &a = m_elements[size_t(i)];
            if (a.frame.intersects(rect))
                out->push_back(a);
        }
    }
}

const LayoutAttributes *LayoutAttributesStore::item(const IndexPath &path) const {
    if (path.section < 0 || path.section >= int(m_sections.size()))
        return nullptr;
    const SectionIndex &s = m_sections[size_t(path.section)];
    if (path.row < 0 || path.row >= int(s.items.size()) || s.items[size_t(path.row)] < 0)
        return nullptr;
    // The pointer leads into m_elements, so it holds only until the store is next changed.
    return &m_elements[size_t(s.items[size_t(path.row)])];
}

const LayoutAttributes *LayoutAttributesStore::supplementary(ElementKind kind, int section) const {
    if (section < 0 || section >= int(m_sections.size()))
        return nullptr;
    const SectionIndex &s = m_sections[size_t(section)];
    const int index = kind == ElementKind::SectionHeader   ? s.header
                      : kind == ElementKind::SectionFooter ? s.footer
                                                           : -1;
    return index < 0 ? nullptr : &m_elements[size_t(index)];
}

CollectionViewLayout::~CollectionViewLayout() = default;

void CollectionViewLayout::prepareForAppendedItems(int, int) {
    prepareLayout();
}

std::optional<LayoutAttributes> CollectionViewLayout::layoutAttributesForSupplementaryElement(ElementKind,
                                                                                              int) const {
    return std::nullopt;
}

bool CollectionViewLayout::shouldInvalidateLayoutForBoundsChange(const QSizeF &oldSize,
                                                                 const QSizeF &newSize) const {
    return oldSize != newSize;
}

void CollectionViewLayout::invalidateLayout() {
    // A layout without a collection view has nobody to tell, so it can be configured before it is
    // attached.
    if (m_collectionView)
        m_collectionView->layoutInvalidated();
}

} // namespace ui
