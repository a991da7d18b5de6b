/*
 * Arranges items in lines that wrap at the view's width, section after section, and answers frame
 * lookups from the stored result. prepareLayout() first collects each section's sizes and spacings
 * from the delegate or the layout's own values, then layoutFrom() runs layoutFlowSection() on
 * them, handing the end of one section to the next as its start. The frames go into m_store and
 * the section boundaries into m_sectionStarts. Those boundaries let prepareForAppendedItems() redo
 * just the last section when nothing else has changed.
 */
#include "platform/ui/lists/FlowLayout.h"

#include "platform/foundation/PlatformLogging.h"
#include "platform/ui/lists/CollectionView.h"

#include <QtDebug>

#include <cmath>

namespace ui {

namespace {

// Negative, infinite and NaN values become 0 with a warning, because a NaN would spread through
// the running position to every later frame.
qreal cleanLength(qreal v, const char *what) {
    if (std::isfinite(v) && v >= 0)
        return v;
    qCWarning(lcPlatform, "FlowLayout: %s %g is not a length; using 0", what, v);
    return 0;
}

QSizeF cleanSize(const QSizeF &s, const char *what) {
    return {cleanLength(s.width(), what), cleanLength(s.height(), what)};
}

// The flow is worked out for vertical scrolling; sideways scrolling is the same with x and y swapped.
QSizeF across(Qt::Orientation d, const QSizeF &s) {
    // In the swapped space width runs along a line and height along the scrolling axis, so for
    // sideways scrolling an 80x40 item counts as 40 wide and 80 deep.
    return d == Qt::Vertical ? s : s.transposed();
}

QRectF back(Qt::Orientation d, const QRectF &r) {
    return d == Qt::Vertical ? r : QRectF(r.y(), r.x(), r.height(), r.width());
}

} // namespace

// Lays out one section from `start` on the scrolling axis and returns where it ends. Everything in
// `out` is overwritten, so a caller can pass the same object for section after section.
qreal layoutFlowSection(Qt::Orientation dir, const QSizeF &viewSize, const FlowSectionInput &section,
                        qreal start, FlowSectionFrames *out) {
    const QSizeF view = across(dir, cleanSize(viewSize, "view size"));
    // QMarginsF takes left, top, right, bottom. Sideways, the top inset therefore leads each line
    // and the left inset comes before the first line.
    const QMarginsF in = dir == Qt::Vertical ? section.inset
                                             : QMarginsF(section.inset.top(), section.inset.left(),
                                                         section.inset.bottom(), section.inset.right());
    const qreal insetLead = cleanLength(in.left(), "inset"), insetTrail = cleanLength(in.right(), "inset");
    const qreal insetTop = cleanLength(in.top(), "inset"), insetBottom = cleanLength(in.bottom(), "inset");
    const qreal lineSpacing = cleanLength(section.lineSpacing, "line spacing");
    const qreal itemSpacing = cleanLength(section.itemSpacing, "item spacing");
    const qreal width = view.width();
    const qreal avail = std::max<qreal>(0, width - insetLead - insetTrail);

    out->items.assign(section.itemSizes.size(), QRectF());
    out->header.reset();
    out->footer.reset();
    qreal y = start;
    const qreal headerDepth = across(dir, cleanSize(section.headerSize, "header size")).height();
    // Only the depth of the reference size counts: a header spans the whole view width, insets
    // included, and a depth of 0 means no header. The footer below works the same way.
    if (headerDepth > 0) {
        out->header = back(dir, QRectF(0, y, width, headerDepth));
        y += headerDepth;
    }
    y += insetTop;

    std::vector<QSizeF> sizes;
    sizes.reserve(section.itemSizes.size());
    for (const QSizeF &s : section.itemSizes)
        sizes.push_back(across(dir, cleanSize(s, "item size")));

    constexpr qreal kFitSlack = 0.01; // sizes computed from the view's width may miss by a rounding error
    size_t first = 0;
    bool anyLine = false;
    while (first < sizes.size()) {
        // Gather one line.
        size_t end = first + 1;
        qreal used = sizes[first].width();
        // The first item is taken without a test, so one wider than the line gets a line to itself
        // and the loop always advances. With 300 available, items 90 wide and spacing 10, the line
        // grows 90, 190, 290; a fourth item would need 390 and wraps.
        while (end < sizes.size() && used + itemSpacing + sizes[end].width() <= avail + kFitSlack) {
            used += itemSpacing + sizes[end].width();
            ++end;
        }
        qreal depth = 0, sum = 0;
        for (size_t i = first; i < end; ++i) {
            depth = std::max(depth, sizes[i].height());
            sum += sizes[i].width();
        }
        // Line spacing goes between lines only, not before the first or after the last.
        if (anyLine)
            y += lineSpacing;
        anyLine = true;
        const size_t n = end - first;
        qreal x = insetLead;
        qreal gap = itemSpacing;
        // A lone item is centred: 90 wide in 300 starts 105 after the leading inset. One that is
        // too wide stays at the inset, as the shift cannot go below 0.
        if (n == 1)
            x += std::max<qreal>(0, (avail - sum) / 2);
        else
            gap = std::max(itemSpacing, (avail - sum) / qreal(n - 1));
        for (size_t i = first; i < end; ++i) {
            const QSizeF &s = sizes[i];
            // Items shallower than their line are centred in its depth: 20 deep in a line of 50
            // starts 15 down.
            out->items[i] = back(dir, QRectF(x, y + (depth - s.height()) / 2, s.width(), s.height()));
            x += s.width() + gap;
        }
        y += depth;
        first = end;
    }
    // A section with no items still takes up its header, both insets and its footer.
    y += insetBottom;
    const qreal footerDepth = across(dir, cleanSize(section.footerSize, "footer size")).height();
    if (footerDepth > 0) {
        out->footer = back(dir, QRectF(0, y, width, footerDepth));
        y += footerDepth;
    }
    return y;
}

// Does the same flow for all sections from plain values, without a collection view or delegate.
// Across the scrolling axis the content is as large as the view; along it, it ends where the last
// section does.
FlowLayoutFrames computeFlowLayout(Qt::Orientation dir, const QSizeF &viewSize,
                                   const std::vector<FlowSectionInput> &sections) {
    FlowLayoutFrames result;
    result.sections.resize(sections.size());
    qreal end = 0;
    for (size_t s = 0; s < sections.size(); ++s)
        end = layoutFlowSection(dir, viewSize, sections[s], end, &result.sections[s]);
    const QSizeF view = cleanSize(viewSize, "view size");
    result.contentSize = dir == Qt::Vertical ? QSizeF(view.width(), end) : QSizeF(end, view.height());
    return result;
}

// --- the layout object ----------------------------------------------------------------------------

void FlowLayout::setScrollDirection(Qt::Orientation d) {
    // The setters store values unchecked, since layoutFlowSection() cleans them when they are
    // used. Each one invalidates even if the value is the same as before.
    m_direction = d;
    invalidateLayout();
}

void FlowLayout::setItemSize(const QSizeF &s) {
    m_itemSize = s;
    invalidateLayout();
}

void FlowLayout::setMinimumLineSpacing(qreal s) {
    m_lineSpacing = s;
    invalidateLayout();
}

void FlowLayout::setMinimumInteritemSpacing(qreal s) {
    m_itemSpacing = s;
    invalidateLayout();
}

void FlowLayout::setSectionInset(const QMarginsF &inset) {
    m_inset = inset;
    invalidateLayout();
}

void FlowLayout::setHeaderReferenceSize(const QSizeF &s) {
    m_headerSize = s;
    invalidateLayout();
}

void FlowLayout::setFooterReferenceSize(const QSizeF &s) {
    m_footerSize = s;
    invalidateLayout();
}

FlowSectionInput FlowLayout::sectionInput(int section, int count, const FlowSectionInput *reuse) const {
    CollectionView *cv = collectionView();
    // A delegate that is not a CollectionViewDelegateFlowLayout gives null here, and the layout's
    // own values apply to everything.
    auto *d = cv ? dynamic_cast<CollectionViewDelegateFlowLayout *>(cv->delegate()) : nullptr;
    // The delegate's methods take a non-const layout, while this method is const.
    auto *self = const_cast<FlowLayout *>(this);
    FlowSectionInput in;
    in.inset = m_inset;
    in.lineSpacing = m_lineSpacing;
    in.itemSpacing = m_itemSpacing;
    in.headerSize = m_headerSize;
    in.footerSize = m_footerSize;
    if (d) {
        in.inset = d->collectionViewLayoutInsetForSectionAtIndex(cv, self, section).value_or(in.inset);
        in.lineSpacing = d->collectionViewLayoutMinimumLineSpacingForSectionAtIndex(cv, self, section)
                             .value_or(in.lineSpacing);
        in.itemSpacing = d->collectionViewLayoutMinimumInteritemSpacingForSectionAtIndex(cv, self, section)
                             .value_or(in.itemSpacing);
        in.headerSize =
            d->collectionViewLayoutReferenceSizeForHeaderInSection(cv, self, section).value_or(in.headerSize);
        in.footerSize =
            d->collectionViewLayoutReferenceSizeForFooterInSection(cv, self, section).value_or(in.footerSize);
    }
    // Sizes already asked for are kept when items are only added.
    const size_t known = reuse ? std::min(reuse->itemSizes.size(), size_t(std::max(0, count))) : 0;
    in.itemSizes.reserve(size_t(std::max(0, count)));
    if (reuse)
        in.itemSizes.assign(reuse->itemSizes.begin(), reuse->itemSizes.begin() + qsizetype(known));
    for (int i = int(known); i < count; ++i) {
        const IndexPath path = IndexPath::forItem(i, section);
        in.itemSizes.push_back(
            d ? d->collectionViewLayoutSizeForItemAtIndexPath(cv, self, path).value_or(m_itemSize)
              : m_itemSize);
    }
    return in;
}

void FlowLayout::prepareLayout() {
    CollectionView *cv = collectionView();
    m_inputs.clear();
    if (!cv)
        return;
    const int sections = cv->numberOfSections();
    m_inputs.reserve(size_t(sections));
    for (int s = 0; s < sections; ++s)
        m_inputs.push_back(sectionInput(s, cv->numberOfItemsInSection(s), nullptr));
    // Cleared only after the delegate has answered for all sections, so the previous frames remain
    // in the store while it is being asked.
    m_store.clear(m_direction);
    // Entry s is where section s starts, and the final entry is the end of the content.
    // layoutFrom() needs the entry of its first section in place and appends the rest.
    m_sectionStarts.assign(1, 0);
    layoutFrom(0);
}

void FlowLayout::prepareForAppendedItems(int section, int firstNewItem) {
    CollectionView *cv = collectionView();
    // The shortcut needs the last section, an unchanged section count and view size, and new items
    // that begin right after the sizes already known. Otherwise the kept frames or sizes could be
    // out of date, and everything is prepared again.
    if (!cv || section < 0 || section >= int(m_inputs.size()) || section + 1 != int(m_inputs.size()) ||
        cv->numberOfSections() != int(m_inputs.size()) || bounds(cv).size() != m_viewSize ||
        firstNewItem != int(m_inputs[size_t(section)].itemSizes.size())) {
        prepareLayout();
        return;
    }
    // The new input is built completely before it replaces the entry it reads from.
    m_inputs[size_t(section)] =
        sectionInput(section, cv->numberOfItemsInSection(section), &m_inputs[size_t(section)]);
    m_store.truncateToSection(section);
    // Keeps the starts up to this section and drops its old end, which layoutFrom() appends anew.
    // For section 2 of three, four entries become three and then four again.
    m_sectionStarts.resize(size_t(section) + 1);
    layoutFrom(section);
}

void FlowLayout::layoutFrom(int section) {
    CollectionView *cv = collectionView();
    // Remembered so that prepareForAppendedItems() can tell whether the kept frames were made for
    // the current size.
    m_viewSize = cv ? bounds(cv).size() : QSizeF();
    qreal end = m_sectionStarts[size_t(section)];
    FlowSectionFrames frames;
    for (int s = section; s < int(m_inputs.size()); ++s) {
        end = layoutFlowSection(m_direction, m_viewSize, m_inputs[size_t(s)], end, &frames);
        // Header, items, footer is the order in which they run along the axis, which the store's
        // bands depend on.
        if (frames.header)
            m_store.add({ElementKind::SectionHeader, IndexPath::forItem(0, s), *frames.header});
        for (size_t i = 0; i < frames.items.size(); ++i)
            m_store.add({ElementKind::Cell, IndexPath::forItem(int(i), s), frames.items[i]});
        if (frames.footer)
            m_store.add({ElementKind::SectionFooter, IndexPath::forItem(0, s), *frames.footer});
        m_sectionStarts.push_back(end);
    }
    const QSizeF view(std::max<qreal>(0, m_viewSize.width()), std::max<qreal>(0, m_viewSize.height()));
    m_contentSize = m_direction == Qt::Vertical ? QSizeF(view.width(), end) : QSizeF(end, view.height());
}

void FlowLayout::layoutAttributesForElementsInRect(const QRectF &rect,
                                                   std::vector<LayoutAttributes> *out) const {
    m_store.elementsInRect(rect, out);
}

std::optional<LayoutAttributes> FlowLayout::layoutAttributesForItemAtIndexPath(const IndexPath &path) const {
    const LayoutAttributes *a = m_store.item(path);
    // Returns a copy, so the answer outlives the next rebuild of the store.
    return a ? std::optional<LayoutAttributes>(*a) : std::nullopt;
}

std::optional<LayoutAttributes> FlowLayout::layoutAttributesForSupplementaryElement(ElementKind kind,
                                                                                    int section) const {
    const LayoutAttributes *a = m_store.supplementary(kind, section);
    return a ? std::optional<LayoutAttributes>(*a) : std::nullopt;
}

bool FlowLayout::shouldInvalidateLayoutForBoundsChange(const QSizeF &oldSize, const QSizeF &newSize) const {
    // Only the size across the scrolling axis moves anything.
    return m_direction == Qt::Vertical ? oldSize.width() != newSize.width()
                                       : oldSize.height() != newSize.height();
}

} // namespace ui
