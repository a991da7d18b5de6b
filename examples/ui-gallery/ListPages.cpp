// Gallery pages of the scrolling toolkit: a grid of a thousand rooms, a sideways strip inside a
// list, a paging scroll view, a chat list with an append button, and the refresh header and
// load-more footer.
#include "GalleryPages.h"

#include "app/ui/RXCustomRefreshView.h"
#include "app/ui/ZVRefreshFooter.h"
#include "app/ui/ZVRefreshHeader.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/lists/FlowLayout.h"
#include "platform/ui/lists/ListView.h"
#include "platform/ui/lists/ScrollView.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Label.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QTimer>

#include <vector>

namespace {

// Builds the scrolling pages of the gallery and hands each to gallery::Register as a factory that
// takes a parent widget and returns the page's widget. Page objects such as RoomGrid, StripList
// and ChatPage are QObject children of that parent, hold the row data, and act as data source and
// delegate of the view they create. The view calls back for counts and cells, so a page has to
// change its count or its lines before it reloads or inserts. kPage is the 375 by 603 area left
// when 64 is taken from a height of 667.
const QSizeF kPage(375, 667 - 64);

// A few drawn covers the room cells share: a gradient with a play mark.
QPixmap cover(int i) {
    // Filled on the first call and kept for later ones. QPixmap needs a running QGuiApplication,
    // so the covers can't be drawn while the file's static objects are being built.
    static std::vector<QPixmap> covers;
    if (covers.empty()) {
        const QColor tones[] = {QColor(231, 76, 60),  QColor(52, 152, 219), QColor(46, 204, 113),
                                QColor(155, 89, 182), QColor(241, 196, 15), QColor(26, 188, 156)};
        for (const QColor &tone : tones) {
            QPixmap pm(320, 180);
            QPainter p(&pm);
            QLinearGradient g(0, 0, 320, 180);
            g.setColorAt(0, tone.lighter(130));
            g.setColorAt(1, tone.darker(160));
            p.fillRect(pm.rect(), g);
            p.setRenderHint(QPainter::Antialiasing);
            p.setBrush(QColor(255, 255, 255, 200));
            p.setPen(Qt::NoPen);
            p.drawPolygon(QPolygonF({QPointF(145, 70), QPointF(145, 110), QPointF(180, 90)}));
            covers.push_back(pm);
        }
    }
    // Indexes wrap round the six covers: room 7 shows cover 1. Callers pass indexes from zero up.
    return covers[size_t(i) % covers.size()];
}

// The room cell: a 16:9 picture over a title and a line of detail.
class RoomCell : public ui::CollectionViewCell {
public:
    RoomCell() {
        m_picture = new ui::ImageView(contentView());
        m_picture->setContentMode(ui::ContentMode::AspectFill);
        m_title = new ui::Label(contentView());
        m_title->setPixelFont(13);
        m_title->setTextColor(QColor(51, 51, 51));
        m_detail = new ui::Label(contentView());
        m_detail->setPixelFont(11);
        m_detail->setTextColor(QColor(153, 153, 153));
        contentView()->setBackgroundColor(Qt::white);
        contentView()->setCornerRadius(3);
    }
    // Derives all the content from the index, so the same room looks the same whichever recycled
    // cell shows it. Index 0 gives room 1 with 100 viewers; index 999 gives host 993 and 36963 %
    // 9000 + 100 = 1063 viewers.
    void setRoom(int i) {
        m_picture->setImage(cover(i));
        m_title->setText(QStringLiteral("直播间 %1 · 周末排位赛").arg(i + 1));
        m_detail->setText(QStringLiteral("主播%1  %2 人在看").arg(i * 7 % 1000).arg((i * 37) % 9000 + 100));
    }
    // Drops the old picture when the cell is recycled. The two texts stay until setRoom overwrites
    // them.
    void prepareForReuse() override { m_picture->setImage({}); }
    // Sets the colour in both directions, so the white background comes back when the highlight
    // ends.
    void setHighlighted(bool on) override {
        ui::CollectionViewCell::setHighlighted(on);
        contentView()->setBackgroundColor(on ? QColor(230, 230, 230) : Qt::white);
    }

protected:
    // Places everything from the cell's width. The detail line ends 33 below the picture (19 +
    // 14), which is why roomSize adds 34 to the picture's height; change the two together.
    void layoutSubviews() override {
        const qreal w = bounds().width();
        ui::setFrame(m_picture, QRectF(0, 0, w, w * 9 / 16));
        ui::setFrame(m_title, QRectF(6, w * 9 / 16 + 3, w - 12, 16));
        ui::setFrame(m_detail, QRectF(6, w * 9 / 16 + 19, w - 12, 14));
    }

private:
    ui::ImageView *m_picture;
    ui::Label *m_title, *m_detail;
};

// Gives the size for two columns. At 375 the cell is (375 - 30) / 2 = 172.5 wide; two of them and
// the side insets of 10 leave 10 between the columns. The height is 172.5 * 9 / 16 + 34, about
// 131.
QSizeF roomSize(qreal width) {
    const qreal w = (width - 30) * 0.5;
    return {w, w * 0.0625 * 9 + 34};
}

// A grid of rooms; `count` grows with pages when a footer asks for more.
class RoomGrid : public QObject, public ui::CollectionViewDataSource, public ui::CollectionViewDelegate {
public:
    // The parent owns this object, which has to live as long as the view that calls it back; the
    // factories below return just the view.
    RoomGrid(QWidget *parent, int count) : QObject(parent), count(count) {
        auto *layout = new ui::FlowLayout;
        layout->setItemSize(roomSize(375));
        layout->setSectionInset({10, 10, 10, 10});
        view = new ui::CollectionView(QRectF(QPointF(), kPage), layout, parent);
        view->setBackgroundColor(QColor(237, 234, 229));
        // The cell class is registered under the name that the cell callback dequeues, and this
        // comes before reloadData, which sets the view asking for cells.
        view->registerClass<RoomCell>(QStringLiteral("RoomCell"));
        view->setDataSource(this);
        view->setDelegate(this);
        ui::setAutoresizingMask(view, ui::FlexibleSize);
        view->reloadData();
    }
    int collectionViewNumberOfItemsInSection(ui::CollectionView *, int) override { return count; }
    ui::CollectionViewCell *collectionViewCellForItemAtIndexPath(ui::CollectionView *cv,
                                                                 const ui::IndexPath &path) override {
        auto *cell = static_cast<RoomCell *>(cv->dequeueReusableCellWithReuseIdentifier("RoomCell", path));
        cell->setRoom(path.item());
        return cell;
    }
    // Clears the selection straight away, so a tap leaves no room selected.
    void collectionViewDidSelectItemAtIndexPath(ui::CollectionView *cv, const ui::IndexPath &path) override {
        cv->deselectItemAtIndexPath(path, true);
    }

    ui::CollectionView *view;
    // Answered to the view as its item count. RefreshPage changes it and then tells the view by a
    // reload or an insert.
    int count;
};

gallery::Register grid("grid", "Grid of 1,000 rooms",
                       [](QWidget *parent) -> QWidget * { return (new RoomGrid(parent, 1000))->view; });

// A list whose every third row is a sideways strip of rooms that keeps its own drags and taps.
class StripCell : public ui::CollectionViewCell, public ui::CollectionViewDataSource {
public:
    // The cell is the data source of its own inner strip. Nothing is reloaded here, because the
    // row number arrives later through setRow.
    StripCell() {
        auto *layout = new ui::FlowLayout;
        layout->setScrollDirection(Qt::Horizontal);
        layout->setItemSize({140, 110});
        layout->setMinimumLineSpacing(8);
        layout->setSectionInset({10, 8, 10, 8});
        // The 126 height is the one StripList answers for strip rows; items 110 tall leave 16 of
        // it for the insets.
        strip = new ui::CollectionView(QRectF(0, 0, 375, 126), layout, contentView());
        ui::setAutoresizingMask(strip, ui::FlexibleSize);
        strip->registerClass<RoomCell>(QStringLiteral("RoomCell"));
        strip->setDataSource(this);
        contentView()->setBackgroundColor(QColor(250, 246, 240));
    }
    // Stores the row before reloading, since the cell callback works out its rooms from m_row. The
    // offset then goes back to the start, otherwise a recycled cell would open at the sideways
    // position left by its former row.
    void setRow(int row) {
        m_row = row;
        strip->reloadData();
        strip->setContentOffset(strip->minimumContentOffset());
    }
    int collectionViewNumberOfItemsInSection(ui::CollectionView *, int) override { return 12; }
    ui::CollectionViewCell *collectionViewCellForItemAtIndexPath(ui::CollectionView *cv,
                                                                 const ui::IndexPath &path) override {
        auto *cell = static_cast<RoomCell *>(cv->dequeueReusableCellWithReuseIdentifier("RoomCell", path));
        // Each row takes its own run of 12 rooms: row 1 shows indexes 12 to 23, row 4 shows 48 to
        // 59. The 12 is also the item count above, so change both or the runs overlap or leave
        // gaps.
        cell->setRoom(m_row * 12 + path.item());
        return cell;
    }
    ui::CollectionView *strip;

private:
    int m_row = 0;
};

class TextCell : public ui::CollectionViewCell {
public:
    TextCell() : label(new ui::Label(contentView())) {
        label->setPixelFont(15);
        contentView()->setBackgroundColor(Qt::white);
        // A hairline separator on the last half point of a 44-point row, starting level with the
        // text. The flexible top margin keeps it at the bottom edge if the row's height changes.
        auto *line = new ui::View(QRectF(15, 43.5, 360, 0.5), contentView());
        line->setBackgroundColor(QColor(220, 220, 220));
        ui::setAutoresizingMask(line, ui::FlexibleWidth | ui::FlexibleTopMargin);
    }
    void setHighlighted(bool on) override {
        ui::CollectionViewCell::setHighlighted(on);
        contentView()->setBackgroundColor(on ? QColor(217, 217, 217) : Qt::white);
    }
    ui::Label *label;

protected:
    void layoutSubviews() override { ui::setFrame(label, QRectF(15, 0, bounds().width() - 30, 44)); }
};

class StripList : public QObject, public ui::ListViewDataSource, public ui::ListViewDelegate {
public:
    explicit StripList(QWidget *parent) : QObject(parent) {
        list = new ui::ListView(QRectF(QPointF(), kPage), parent);
        list->setBackgroundColor(QColor(240, 240, 240));
        list->registerClass<StripCell>(QStringLiteral("Strip"));
        list->registerClass<TextCell>(QStringLiteral("Text"));
        list->setDataSource(this);
        list->setDelegate(this);
        ui::setAutoresizingMask(list, ui::FlexibleSize);
        list->reloadData();
    }
    int listViewNumberOfRowsInSection(ui::ListView *, int) override { return 60; }
    ui::CollectionViewCell *listViewCellForRowAtIndexPath(ui::ListView *l,
                                                          const ui::IndexPath &path) override {
        // Rows 1, 4, 7 and so on up to 58 are strips. The height callback repeats this test, and
        // the two must agree or a strip would be squeezed into a text row's height.
        if (path.row % 3 == 1) {
            auto *cell = static_cast<StripCell *>(l->dequeueReusableCellWithIdentifier("Strip", path));
            cell->setRow(path.row);
            return cell;
        }
        auto *cell = static_cast<TextCell *>(l->dequeueReusableCellWithIdentifier("Text", path));
        cell->label->setText(QStringLiteral("第 %1 行：上下拖动整页，左右拖动房间条").arg(path.row + 1));
        return cell;
    }
    std::optional<qreal> listViewHeightForRowAtIndexPath(ui::ListView *, const ui::IndexPath &path) override {
        // Of the 60 rows, 20 are strips and 40 are text, so the rows add up to 20 * 126 + 40 * 44
        // = 4280 points.
        return path.row % 3 == 1 ? 126.0 : 44.0;
    }
    void listViewDidSelectRowAtIndexPath(ui::ListView *l, const ui::IndexPath &path) override {
        l->deselectItemAtIndexPath(path, true);
    }
    ui::ListView *list;
};

gallery::Register strip("strip", "Sideways strip in a list",
                        [](QWidget *parent) -> QWidget * { return (new StripList(parent))->list; });

// Five pages side by side; the label under them tells the page at rest.
gallery::Register paging("paging", "Paging scroll view", [](QWidget *parent) -> QWidget * {
    auto *root = new ui::View(QRectF(QPointF(), kPage), parent);
    auto *scroll = new ui::ScrollView(QRectF(0, 0, 375, 400), root);
    scroll->setPagingEnabled(true);
    // The content is five times the view's width of 375, and page i starts at 375 * i, so a page
    // step lands exactly on a picture.
    scroll->setContentSize({375 * 5, 400});
    for (int i = 0; i < 5; ++i) {
        auto *page = new ui::ImageView(cover(i), scroll->contentView());
        page->setContentMode(ui::ContentMode::AspectFill);
        ui::setFrame(page, QRectF(375 * i, 0, 375, 400));
        auto *number = new ui::Label(QString::number(i + 1), page);
        number->setPixelFont(64, true);
        number->setTextColor(Qt::white);
        number->setTextAlignment(Qt::AlignCenter);
        ui::setFrame(number, QRectF(0, 250, 375, 100));
    }
    auto *status = new ui::Label(QStringLiteral("第 1 / 5 页  （拖动或滚轮翻页）"), root);
    status->setTextAlignment(Qt::AlignCenter);
    status->setPixelFont(15);
    ui::setFrame(status, QRectF(0, 420, 375, 30));
    // The label is the connection's context object, so the connection goes when the label does.
    QObject::connect(scroll, &ui::ScrollView::didEndDecelerating, status, [scroll, status] {
        // Rounds to the nearest page and counts from one: an offset of 740 gives 740 / 375 + 0.5 =
        // 2.47, cut to 2, shown as page 3.
        const int page = int(scroll->contentOffset().x() / 375 + 0.5) + 1;
        status->setText(QStringLiteral("第 %1 / 5 页  （拖动或滚轮翻页）").arg(page));
    });
    return root;
});

// A chat list: lines of their own heights; Append adds one and scrolls to it.
class ChatCell : public ui::CollectionViewCell {
public:
    ChatCell() : label(new ui::Label(contentView())) {
        label->setNumberOfLines(0);
        label->setPixelFont(14);
    }
    // Measures the text at the width it will really get. The 20 and the 8 are the side and
    // top-and-bottom margins that layoutSubviews takes off, so the two methods must change
    // together. ChatPage supplies no row heights itself.
    QSizeF sizeThatFits(const QSizeF &size) const override {
        return {size.width(), label->sizeThatFits(QSizeF(size.width() - 20, 0)).height() + 8};
    }
    ui::Label *label;

protected:
    void layoutSubviews() override { ui::setFrame(label, bounds().adjusted(10, 4, -10, -4)); }
};

// ChatPage::line picks from these with i % 8, so the divisor has to follow the number of entries.
const char *const kLines[] = {
    "来了来了",   "主播这波操作太秀了！！",
    "前排围观",   "这局能赢吗？感觉对面的打野一直在反我们的野区，要小心一点",
    "666",        "送出了 火箭 x1",
    "晚上好各位", "刚下班就赶过来看直播，今天打到几点呀？",
};

class ChatPage : public QObject, public ui::ListViewDataSource, public ui::ListViewDelegate {
public:
    explicit ChatPage(QWidget *parent) : QObject(parent) {
        root = new ui::View(QRectF(QPointF(), kPage), parent);
        list = new ui::ListView(QRectF(0, 0, 375, kPage.height() - 50), root);
        list->setBackgroundColor(QColor(245, 245, 245));
        list->registerClass<ChatCell>(QStringLiteral("Chat"));
        list->setDataSource(this);
        list->setDelegate(this);
        ui::setAutoresizingMask(list, ui::FlexibleSize);
        // The lines are filled in before reloadData because the row count is lines.size(), and the
        // jump to the bottom comes after it so that the rows are known.
        for (int i = 0; i < 30; ++i)
            lines.push_back(line(i));
        list->reloadData();
        list->scrollToBottom(false);
        auto *append = new QPushButton(QStringLiteral("Append"), root);
        append->setFocusPolicy(Qt::NoFocus);
        // The list stops 50 above the page's bottom edge. The button takes 36 of that, 6 below the
        // list and 8 above the edge, and its mask keeps it at the bottom when the page grows.
        ui::setFrame(append, QRectF(16, kPage.height() - 44, 343, 36));
        ui::setAutoresizingMask(append, ui::FlexibleTopMargin | ui::FlexibleWidth);
        QObject::connect(append, &QPushButton::clicked, this, [this] {
            // The line is stored before the view hears of it, so the row count already includes
            // the inserted row. With 30 lines, line(30) is added and row 30 inserted.
            lines.push_back(line(int(lines.size())));
            list->insertRowsAtIndexPaths({ui::IndexPath::forRow(int(lines.size()) - 1, 0)});
            list->scrollToBottom(true);
        });
    }
    // Makes a repeatable line from its index: 30 gives viewer 1000 + 390 = 1390 and kLines[6]. The
    // text is put in last, so a percent sign in it could not be taken for a placeholder.
    static QString line(int i) {
        return QStringLiteral("观众%1：%2").arg(1000 + i * 13).arg(QString::fromUtf8(kLines[i % 8]));
    }
    int listViewNumberOfRowsInSection(ui::ListView *, int) override { return int(lines.size()); }
    ui::CollectionViewCell *listViewCellForRowAtIndexPath(ui::ListView *l,
                                                          const ui::IndexPath &path) override {
        auto *cell = static_cast<ChatCell *>(l->dequeueReusableCellWithIdentifier("Chat", path));
        cell->label->setText(lines[size_t(path.row)]);
        return cell;
    }
    ui::View *root;
    ui::ListView *list;
    std::vector<QString> lines;
};

gallery::Register chat("chat", "Chat list with append",
                       [](QWidget *parent) -> QWidget * { return (new ChatPage(parent))->root; });

// Pull-to-refresh and load-more on the room grid: a refresh takes a second, each page adds 20 rooms
// up to 100.
class RefreshPage : public RoomGrid {
public:
    // Starts with 20 rooms. The timers stand in for a request and have this page as context, so
    // one still pending when the page is destroyed never calls reload or more.
    RefreshPage(QWidget *parent, bool showLoading) : RoomGrid(parent, 20) {
        header =
            addRefreshHeader(view, this, [this] { QTimer::singleShot(1000, this, [this] { reload(); }); });
        footer =
            addLoadMoreFooter(view, this, [this] { QTimer::singleShot(1000, this, [this] { more(); }); });
        footer->setHidden(false);
        // The load-more variant first jumps to the lowest offset, where the footer is, and starts
        // the footer; the other variant starts the header at the top.
        if (showLoading) {
            view->setContentOffset({0, view->maximumContentOffset().y()});
            footer->beginRefreshing();
        } else {
            header->beginRefreshing();
        }
    }
    // Goes back to the first 20 rooms. The count is set before reloadData reads it, and the
    // footer's no-more-data state, which more() sets at 100, is cleared so that loading can go on
    // again.
    void reload() {
        count = 20;
        footer->resetNoMoreData();
        view->reloadData();
        header->endRefreshing();
        footer->endRefreshing();
    }
    // Adds a page and inserts just the new items. From 20 the count becomes 40 and items 20 to 39
    // go in; the step from 80 to 100 also marks the footer as finished. At 100 the list of added
    // items is empty.
    void more() {
        const int old = count;
        count = std::min(100, count + 20);
        std::vector<ui::IndexPath> added;
        for (int i = old; i < count; ++i)
            added.push_back(ui::IndexPath::forItem(i, 0));
        // The count was raised first, so the view's item count and the inserted paths agree.
        view->insertItemsAtIndexPaths(added);
        if (count >= 100)
            footer->endRefreshingWithNoMoreData();
        else
            footer->endRefreshing();
    }
    ZVRefreshHeader *header;
    ZVRefreshFooter *footer;
};

gallery::Register refresh("refresh", "Pull to refresh", [](QWidget *parent) -> QWidget * {
    return (new RefreshPage(parent, false))->view;
});

gallery::Register loadMore("loadmore", "Load more at the end", [](QWidget *parent) -> QWidget * {
    return (new RefreshPage(parent, true))->view;
});

} // namespace
