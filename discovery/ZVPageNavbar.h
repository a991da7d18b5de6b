#pragma once

#include "platform/ui/views/View.h"

#include <QPointF>
#include <QStringList>

#include <functional>

namespace ui {
class ImageView;
class Label;
class ScrollView;
} // namespace ui

// The paged container's title strip: one title per page, each half the strip wide, and an orange
// underline that follows the pages' offset. A tap on a title chooses its page.
class ZVPageNavbar : public ui::View {
    Q_OBJECT
public:
    static constexpr int kLabelTagBase = 1000;

    explicit ZVPageNavbar(const QRectF &frame, QWidget *parent = nullptr);

    QStringList titles() const { return m_titles; }
    void setTitles(const QStringList &titles) { m_titles = titles; }
    const QList<ui::Label *> &titleLabels() const { return m_titleLabels; }
    ui::ScrollView *scrollView() const { return m_scrollView; }
    ui::ImageView *indicator() const { return m_indicator; }
    qint64 currentPage() const { return m_currentPage; }
    void setCurrentPage(qint64 page) { m_currentPage = page; }
    QPointF contentOffset() const { return m_contentOffset; }
    void setContentOffset(const QPointF &offset);
    std::function<void(qint64 index)> selectedIndexBlock;

    void reloadData();
    // A tap at `x` in the strip's coordinates; nothing without titles.
    void tapAt(qreal x);

    // The page a tap at `x` chooses on a strip `width` wide with `count` titles (none without titles).
    static std::optional<qint64> pageForTap(qreal x, qreal width, int count);
    // The underline's x for a pager offset `offsetX`, strip scroll view `stripWidth`, screen `screenWidth`.
    static qreal indicatorX(qreal offsetX, qreal stripWidth, qreal screenWidth);

private:
    void updateStyleForIndex(qint64 index);
    ui::Label *labelWithTag(int tag) const;

    QStringList m_titles;
    QList<ui::Label *> m_titleLabels;
    ui::ScrollView *m_scrollView;
    ui::ImageView *m_indicator;
    qint64 m_currentPage = 0;
    QPointF m_contentOffset;
};
