/*
 * Lists the column sections held by the view model, each as a run of event cells or game cells.
 * Loading the view sets up the collection view and triggers the loading state; reloadData asks the
 * model for the sections and gives it the list screen's completion to report to. Each data source
 * and layout method fetches its section afresh through itemAt and has an answer ready for a null
 * one. Cell taps go to the router, while a header's "more" pushes a full list screen.
 */
#include "discovery/ZVHotActViewController.h"

#include "app/router/ZVRouter.h"
#include "app/ui/ZVListScreen.h"
#include "app/ui/ZVLoadStatusView.h"
#include "discovery/ActHotEventCollectionCell.h"
#include "discovery/ActHotGameCollectionCell.h"
#include "discovery/HomeHotSectionHeadView.h"
#include "discovery/ScreenWidth.h"
#include "discovery/ZVEventListController.h"
#include "discovery/ZVGameListController.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/lists/FlowLayout.h"
#include "platform/ui/views/Button.h"
#include "platform/ui/views/Label.h"

namespace {

const QString kHeader = QStringLiteral("HomeHotSectionHeadView");
const QString kFallback = QStringLiteral("UICollectionViewCell");

// A section whose style and records do not go together: a yellow cell saying so.
class FallbackCell : public ui::CollectionViewCell {
public:
    FallbackCell() {
        setBackgroundColor(Qt::yellow);
        // The label belongs to the content view, which deletes it; m_label only points to it.
        m_label = new ui::Label(QStringLiteral("式样和数据类型不对"), contentView());
        m_label->setPixelFont(12);
    }

protected:
    void layoutSubviews() override {
        m_label->adjustSize();
        const QRectF b = ui::bounds(contentView());
        const QSizeF s = m_label->sizeHint();
        // Centres the label at its preferred size: in a 100 by 40 cell a 60 by 14 label is placed
        // at x 20, y 13.
        ui::setFrame(m_label, QRectF((b.width() - s.width()) / 2, (b.height() - s.height()) / 2, s.width(),
                                     s.height()));
    }

private:
    ui::Label *m_label;
};

} // namespace

ZVHotActViewController::ZVHotActViewController(QObject *parent) : ZVBaseViewController(parent) {
    setTitle(QStringLiteral("栏目"));
}

HotActViewModel *ZVHotActViewController::viewModel() {
    // The pointer is guarded, so a model that was destroyed is replaced by a new one on the next
    // call.
    if (!m_viewModel)
        m_viewModel = new HotActViewModel(this);
    return m_viewModel;
}

void ZVHotActViewController::viewDidLoad() {
    setTitle(QStringLiteral("栏目"));
    QWidget *root = view();
    auto *layout = new ui::FlowLayout;
    layout->setSectionInset({10, 0, 10, 10});
    layout->setMinimumLineSpacing(10);
    layout->setMinimumInteritemSpacing(10);
    m_collectionView = ZVListScreen::makeCollectionView(root, layout);
    // Two header classes are needed because the collection view is given a view even for a section
    // without a header: the titled one for sections that have it, the bare one for the rest.
    m_collectionView->registerClassForSupplementaryView<HomeHotSectionHeadView>(
        ui::ElementKind::SectionHeader, kHeader);
    m_collectionView->registerClassForSupplementaryView<ui::CollectionReusableView>(
        ui::ElementKind::SectionHeader, QStringLiteral("UICollectionReusableView"));
    m_collectionView->registerClass<ActHotEventCollectionCell>(
        QString::fromLatin1(ActHotEventCollectionCell::kReuseIdentifier));
    m_collectionView->registerClass<ActHotGameCollectionCell>(
        QString::fromLatin1(ActHotGameCollectionCell::kReuseIdentifier));
    m_collectionView->registerClass<FallbackCell>(kFallback);
    m_collectionView->setDataSource(this);
    m_collectionView->setDelegate(this);
    m_list = new ZVListScreen(this, root, m_collectionView, ZVListScreen::Options::wholeSections(),
                              [this] { reloadData(); });
    // Set before the loading state is triggered, so that the first answer is already judged by it.
    m_list->hasRecords = [this] { return !viewModel()->items().isEmpty(); };
    if (ZVLoadStatusView *overlay = m_list->statusView())
        overlay->triggerLoading();
}

void ZVHotActViewController::reloadData() {
    // Without a list there is no completion to hand over, so a call before the view has loaded
    // sends no request.
    if (m_list)
        viewModel()->getHotActList(m_list->completion());
}

void ZVHotActViewController::moreBtnClick(const std::shared_ptr<ColumnCategoryItem> &section) {
    if (!section || !navigationController())
        return;
    // Events win when a section holds both kinds, and a section with neither opens nothing. The
    // pushed screen is not told which section it came from.
    if (!section->events().isEmpty())
        navigationController()->pushViewController(new ZVEventListController, true);
    else if (!section->games().isEmpty())
        navigationController()->pushViewController(new ZVGameListController, true);
}

int ZVHotActViewController::numberOfSectionsInCollectionView(ui::CollectionView *) {
    return int(viewModel()->items().size());
}

int ZVHotActViewController::collectionViewNumberOfItemsInSection(ui::CollectionView *, int section) {
    const auto s = viewModel()->itemAt(section);
    // A missing section counts as empty, so an index the model does not hold yields no items.
    return s ? int(s->itemCount()) : 0;
}

ui::CollectionViewCell *
ZVHotActViewController::collectionViewCellForItemAtIndexPath(ui::CollectionView *cv,
                                                             const ui::IndexPath &path) {
    const auto s = viewModel()->itemAt(path.section);
    // The section, not the single record, decides the cell class, so its cells all share one kind.
    // A missing section takes the fallback cell, as a cell must be returned in any case.
    const auto kind = s ? s->cellKind() : ColumnCategoryItem::CellKind::Fallback;
    if (kind == ColumnCategoryItem::CellKind::Event) {
        auto *cell = static_cast<ActHotEventCollectionCell *>(cv->dequeueReusableCellWithReuseIdentifier(
            QString::fromLatin1(ActHotEventCollectionCell::kReuseIdentifier), path));
        cell->setItem(s->eventAt(path.item())); // nothing for a row past the events
        return cell;
    }
    if (kind == ColumnCategoryItem::CellKind::Game) {
        auto *cell = static_cast<ActHotGameCollectionCell *>(cv->dequeueReusableCellWithReuseIdentifier(
            QString::fromLatin1(ActHotGameCollectionCell::kReuseIdentifier), path));
        cell->setModel(s->gameAt(path.item()));
        return cell;
    }
    return cv->dequeueReusableCellWithReuseIdentifier(kFallback, path);
}

ui::CollectionReusableView *ZVHotActViewController::collectionViewViewForSupplementaryElementOfKind(
    ui::CollectionView *cv, ui::ElementKind kind, const ui::IndexPath &path) {
    const auto s = viewModel()->itemAt(path.section);
    // hasHeader is also what gives a header its height below. The two must agree, or a titled
    // header would get no room or a bare view would leave a gap.
    if (kind != ui::ElementKind::SectionHeader || !s || !s->hasHeader())
        return cv->dequeueReusableSupplementaryViewOfKind(kind, QStringLiteral("UICollectionReusableView"),
                                                          path);
    auto *header = static_cast<HomeHotSectionHeadView *>(
        cv->dequeueReusableSupplementaryViewOfKind(kind, kHeader, path));
    header->setItem(*s);
    // The button carries the section it was last given; one connection per header.
    header->moreBtn()->setProperty("_zv_section", path.section);
    // A reused header passes here again; the unique flag keeps one tap from pushing several
    // screens, and it needs a member function as the slot.
    connect(header->moreBtn(), &ui::Button::touchUpInside, this, &ZVHotActViewController::moreButtonTapped,
            Qt::UniqueConnection);
    return header;
}

void ZVHotActViewController::moreButtonTapped() {
    // The button holds an index, not the section itself, so a tap is resolved against the sections
    // held at that moment. If the list has shrunk and itemAt finds nothing, moreBtnClick ignores
    // the null.
    if (auto *button = qobject_cast<ui::Button *>(sender()))
        moreBtnClick(viewModel()->itemAt(button->property("_zv_section").toInt()));
}

void ZVHotActViewController::collectionViewDidSelectItemAtIndexPath(ui::CollectionView *cv,
                                                                    const ui::IndexPath &path) {
    cv->deselectItemAtIndexPath(path, true);
    const auto s = viewModel()->itemAt(path.section);
    // Either the section or the record may be missing by the time of the tap; then the cell is
    // only deselected.
    if (const auto record = s ? s->recordAt(path.item()) : nullptr)
        ZVRouter::routeWithItem(*record);
}

std::optional<QSizeF> ZVHotActViewController::collectionViewLayoutSizeForItemAtIndexPath(
    ui::CollectionView *, ui::CollectionViewLayout *, const ui::IndexPath &path) {
    const auto s = viewModel()->itemAt(path.section);
    // The section works out its cell size from the screen width; a missing section takes no space.
    return s ? s->itemSize(mainScreenWidth()) : QSizeF(0, 0);
}

std::optional<QSizeF> ZVHotActViewController::collectionViewLayoutReferenceSizeForHeaderInSection(
    ui::CollectionView *, ui::CollectionViewLayout *, int section) {
    const auto s = viewModel()->itemAt(section);
    // A section without a header gets zero height, so the bare view returned for it takes up no
    // room.
    return s && s->hasHeader() ? QSizeF(mainScreenWidth(), 45) : QSizeF(0, 0);
}
