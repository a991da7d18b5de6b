#pragma once

// The anchors of the in-process benchmarks: what Qt's own widgets cost to show the same thing, timed
// in the same run and in alternation with the program's own views, so that each goal is a ratio
// that the machine's load moves on both sides alike (bench::Goals::ratioAtMost).
#include <QAbstractItemView>
#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QListView>
#include <QPixmap>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QWidget>

#include <vector>

namespace bench {

// Paints a widget as the window system would ask: it and its visible children, into a kept image
// of the phone's screen.
inline void paint(QWidget *widget) {
    static QImage target(375, 667, QImage::Format_ARGB32_Premultiplied);
    widget->render(&target);
}

// The event loop's turn between two steps of a running program (posted layouts, deferred deletes).
inline void idle() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A room as a grid shows it: its picture above its title and a line of detail.
struct PlainRoom {
    QPixmap picture;
    QString title, detail;
};

// A grid of rooms as a plain Qt program shows one: a QListView in icon mode over a model of items,
// each a picture above its text, laid out and drawn by Qt's own view and delegate, in cells of the
// program's size.
class PlainRoomGrid {
public:
    PlainRoomGrid(QWidget *parent, QSizeF cell, QSizeF picture) : m_view(new QListView(parent)) {
        m_view->setGeometry(0, 0, 375, 667);
        m_view->setViewMode(QListView::IconMode);
        m_view->setMovement(QListView::Static);
        m_view->setResizeMode(QListView::Adjust);
        m_view->setUniformItemSizes(true);
        m_view->setSpacing(5);
        m_view->setGridSize((cell + QSizeF(10, 10)).toSize());
        m_view->setIconSize(picture.toSize());
        m_view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        m_view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_view->setModel(&m_model);
    }
    ~PlainRoomGrid() { delete m_view; }
    PlainRoomGrid(const PlainRoomGrid &) = delete;
    PlainRoomGrid &operator=(const PlainRoomGrid &) = delete;

    // Appends the rooms and lays the grid out again, as a screen does when a page comes.
    void append(const std::vector<PlainRoom> &rooms) {
        QList<QStandardItem *> items;
        for (const PlainRoom &room : rooms) {
            auto *item = new QStandardItem(QIcon(room.picture), room.title + QLatin1Char('\n') + room.detail);
            item->setEditable(false);
            m_model.appendRow(item);
        }
        m_view->doItemsLayout();
    }
    void show() { m_view->show(); }
    void scrollTo(qreal y) { m_view->verticalScrollBar()->setValue(int(y)); }
    int count() const { return m_model.rowCount(); }
    QListView *view() const { return m_view; }

private:
    QStandardItemModel m_model;
    QListView *m_view;
};

} // namespace bench
