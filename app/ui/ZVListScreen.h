#pragma once

#include "app/net/ZVError.h"
#include "app/net/ZVPageViewModel.h"
#include "app/ui/ZVRefreshFooter.h"
#include "app/ui/ZVRefreshHeader.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

class ZVLoadStatusView;
namespace ui {
class CollectionView;
class CollectionViewLayout;
} // namespace ui

// The list screens' common wiring: the load-status overlay over the screen's view, the
// pull-to-refresh header and (for paged lists) the load-more footer on its list, and how an
// answer updates them. Each screen states its own choices in Options and keeps its own data
// source; the helper asks it whether records are held.
class ZVListScreen : public QObject {
    Q_OBJECT
public:
    enum class EmptyReload { Never, WithoutError, Always };
    struct Options {
        bool paged = true;                  // a load-more footer, hidden until records come
        bool toastErrorWithRecords = false; // an error while records are shown is a red toast
        EmptyReload reloadWhenEmpty = EmptyReload::WithoutError;
        bool hideListWhenEmpty = false;

        // A screen of sections loaded whole (home, hot activities): no pages, a failed load
        // over records is a toast, and an answer with nothing to show clears the grid so that no
        // stale cell stays under the overlay.
        static Options wholeSections() {
            Options o;
            o.paged = false;
            o.toastErrorWithRecords = true;
            o.reloadWhenEmpty = EmptyReload::Always;
            return o;
        }
    };

    // `screen` owns the helper; the overlay's handler, the header and the footer do nothing once
    // it is gone. `reload` runs from the overlay (loading, or a tap when failed) and the header,
    // `loadMore` from the footer.
    ZVListScreen(QObject *screen, QWidget *host, ui::CollectionView *list, Options options,
                 std::function<void()> reload, std::function<void()> loadMore = {});

    // A list screen's grid: fills `host` on the list ground colour, with room under the navigation
    // bar (and status strip) and over the tab bar, which lie over it; takes the layout.
    static ui::CollectionView *makeCollectionView(QWidget *host, ui::CollectionViewLayout *layout);

    std::function<bool()> hasRecords;
    std::function<bool()> hasMoreData;

    ZVLoadStatusView *statusView() const;
    ZVRefreshHeader *header() const { return m_header; }
    ZVRefreshFooter *footer() const { return m_footer; }
    ui::CollectionView *list() const { return m_list; }

    // A paged list's first page again: clears the footer's end state, drops the held records
    // and asks for the first page; the answer updates the screen.
    void reloadData(ZVPageViewModel &viewModel);
    void loadMoreData(ZVPageViewModel &viewModel);
    // A completion that updates the screen with its error while the helper lives.
    ZVPageViewModel::Completion completion();

    // After each answer: the header stops; the footer hides without records and ends with no
    // more data after the last page; with records the overlay hides and the list reloads; without
    // them the overlay shows failed (after an error) or empty.
    void refreshViewWith(const std::optional<ZVError> &error);

private:
    Options m_options;
    QPointer<QWidget> m_host;
    QPointer<ui::CollectionView> m_list;
    QPointer<ZVRefreshHeader> m_header;
    QPointer<ZVRefreshFooter> m_footer;
};
