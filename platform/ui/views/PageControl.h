#pragma once

#include "platform/ui/views/View.h"

namespace ui {

// A row of page dots, the current one in its own colour. A tap on the left or right of the current dot
// moves one page that way and reports valueChanged, as the phone's page control.
class PageControl : public View {
    Q_OBJECT
public:
    static constexpr qreal kDot = 7;    // dot diameter, points
    static constexpr qreal kPitch = 16; // from one dot's centre to the next

    explicit PageControl(QWidget *parent = nullptr);

    int numberOfPages() const { return m_pages; }
    void setNumberOfPages(int pages);
    int currentPage() const { return m_current; }
    void setCurrentPage(int page); // clamped to the pages there are
    bool hidesForSinglePage() const { return m_hidesForSingle; }
    void setHidesForSinglePage(bool hides);
    QColor pageIndicatorTintColor() const { return m_dotColor; }
    void setPageIndicatorTintColor(const QColor &c);
    QColor currentPageIndicatorTintColor() const { return m_currentColor; }
    void setCurrentPageIndicatorTintColor(const QColor &c);

    // The width and height the dots of `pages` pages need.
    static QSizeF sizeForNumberOfPages(int pages);
    QSizeF sizeThatFits(const QSizeF &size) const override;
    // Where the dot of `page` is drawn, in the control's coordinates.
    QRectF dotRect(int page) const;

signals:
    void valueChanged(int page);

protected:
    void paintEvent(QPaintEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;

private:
    void updateVisibility();

    int m_pages = 0;
    int m_current = 0;
    bool m_hidesForSingle = false;
    QColor m_dotColor = QColor(255, 255, 255, 90);
    QColor m_currentColor = Qt::white;
};

// The page a paged scroll view shows at a sideways offset: the nearest page, 0 while the page has
// no width yet.
int pageForOffset(qreal offset, qreal pageWidth);

} // namespace ui
