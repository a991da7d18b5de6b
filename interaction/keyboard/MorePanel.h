#pragma once

#include "interaction/keyboard/MoreItem.h"

#include "platform/ui/lists/ScrollView.h"
#include "platform/ui/views/View.h"

class MorePanel;
class MoreItemView;
namespace ui {
class PageControl;
}

class MorePannelDelegate {
public:
    virtual ~MorePannelDelegate() = default;
    virtual void morePannelDidSelectItemIndex(MorePanel *, int /*index*/) {}
};

// The keyboard family's grid of extra actions (location, picture, photo), eight to a page with
// page dots. A pressed entry reaches the delegate as its index. No screen places one yet.
class MorePanel : public ui::View, public ui::ScrollViewDelegate {
    Q_OBJECT
public:
    static constexpr int kItemsPerPage = 8;
    static constexpr qreal kItemWidth = 60;
    static constexpr qreal kItemHeight = 80; // the icon and its title

    // (0, screen height - 216, screen width, 216).
    static MorePanel *morePannel(QWidget *parent = nullptr);
    explicit MorePanel(const QRectF &frame, QWidget *parent = nullptr);

    MorePannelDelegate *delegate() const { return m_delegate; }
    void setDelegate(MorePannelDelegate *delegate) { m_delegate = delegate; }

    void loadMoreItems(const MoreItems &items);
    const QList<MoreItemView *> &itemViews() const { return m_itemViews; }
    ui::ScrollView *scrollView() const { return m_scrollView; }
    ui::PageControl *pageControl() const { return m_pageControl; }

    // Pages for `count` entries (one when there are none), and where entry `index` stands in a
    // scroll area of `area` size.
    static int pagesFor(int count);
    static QRectF itemFrame(int index, const QSizeF &area);

    void scrollViewDidScroll(ui::ScrollView *scrollView) override;

private:
    MorePannelDelegate *m_delegate = nullptr;
    ui::ScrollView *m_scrollView;
    ui::PageControl *m_pageControl;
    QList<MoreItemView *> m_itemViews;
};
