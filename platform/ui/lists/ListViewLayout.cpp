/*
 * Stacks headers, rows and footers down the list's full width and stores their frames, from which
 * the lookups answer. m_sectionStarts holds each section's start plus the end of the last one, so
 * two sections make three entries. A full pass seeds it with the header view's height; an append
 * cuts it back to the last section's start, and layoutFrom() continues from there.
 */
#include "platform/ui/lists/ListViewLayout.h"

#include "platform/foundation/PlatformLogging.h"
#include "platform/ui/lists/ListView.h"

#include <cmath>

namespace ui {

namespace {

// NaN, infinite and negative heights become 0, since one of them would spoil every position below
// it.
qreal cleanHeight(qreal h, const char *what) {
    if (std::isfinite(h) && h >= 0)
        return h;
    qCWarning(lcPlatform, "ListView: %s height %g is not a height; using 0", what, h);
    return 0;
}

} // namespace

ListView *ListViewLayout::list() const {
    return static_cast<ListView *>(collectionView());
}

void ListViewLayout::prepareLayout() {
    m_store.clear(Qt::Vertical);
    m_sectionStarts.assign(1, list() ? list()->headerHeight() : 0);
    layoutFrom(0);
}

void ListViewLayout::prepareForAppendedItems(int section, int firstNewItem) {
    ListView *l = list();
    // The short way needs this section to be the last one, both in the list and in the stored
    // starts: for section 1 these are two starts and an end, so 1 + 2 = 3. Anything else gets a
    // full pass.
    if (!l || section < 0 || section + 2 != int(m_sectionStarts.size()) ||
        l->numberOfSections() != section + 1 || firstNewItem < 0) {
        prepareLayout();
        return;
    }
    m_store.truncateToSection(section);
    // Drops the old end but keeps the section's start, which layoutFrom() reads. The whole section
    // is placed again because its footer moves; rows with a kept height are not measured anew.
    m_sectionStarts.resize(size_t(section) + 1);
    layoutFrom(section);
}

void ListViewLayout::layoutFrom(int section) {
    ListView *l = list();
    if (!l) {
        m_contentSize = {};
        return;
    }
    const qreal width = std::max<qreal>(0, bounds(l).width());
    ListViewDelegate *d = l->delegate();
    qreal y = m_sectionStarts[size_t(section)];
    for (int s = section; s < l->numberOfSections(); ++s) {
        const qreal header = d ? cleanHeight(d->listViewHeightForHeaderInSection(l, s), "header") : 0;
        // A height of 0 adds no element, so the section has no header in the store.
        if (header > 0) {
            m_store.add({ElementKind::SectionHeader, IndexPath::forRow(0, s), QRectF(0, y, width, header)});
            y += header;
        }
        const int rows = l->numberOfRowsInSection(s);
        for (int r = 0; r < rows; ++r) {
            const IndexPath path = IndexPath::forRow(r, s);
            const qreal h = l->heightForRow(path, width);
            m_store.add({ElementKind::Cell, path, QRectF(0, y, width, h)});
            y += h;
        }
        const qreal footer = d ? cleanHeight(d->listViewHeightForFooterInSection(l, s), "footer") : 0;
        if (footer > 0) {
            m_store.add({ElementKind::SectionFooter, IndexPath::forRow(0, s), QRectF(0, y, width, footer)});
            y += footer;
        }
        // A section starting at 100 with a header of 20, three rows of 44 and a footer of 10
        // pushes 262, the next section's start.
        m_sectionStarts.push_back(y);
    }
    m_sectionsEnd = y;
    // The footer view adds to the content height but lies after m_sectionsEnd.
    m_contentSize = QSizeF(width, y + l->footerHeight());
}

void ListViewLayout::layoutAttributesForElementsInRect(const QRectF &rect,
                                                       std::vector<LayoutAttributes> *out) const {
    m_store.elementsInRect(rect, out);
}

std::optional<LayoutAttributes>
ListViewLayout::layoutAttributesForItemAtIndexPath(const IndexPath &path) const {
    const LayoutAttributes *a = m_store.item(path);
    return a ? std::optional<LayoutAttributes>(*a) : std::nullopt;
}

std::optional<LayoutAttributes> ListViewLayout::layoutAttributesForSupplementaryElement(ElementKind kind,
                                                                                        int section) const {
    const LayoutAttributes *a = m_store.supplementary(kind, section);
    return a ? std::optional<LayoutAttributes>(*a) : std::nullopt;
}

bool ListViewLayout::shouldInvalidateLayoutForBoundsChange(const QSizeF &oldSize,
                                                           const QSizeF &newSize) const {
    // Row heights and frames depend on the width alone, so a change of height keeps the layout.
    return oldSize.width() != newSize.width();
}

} // namespace ui
