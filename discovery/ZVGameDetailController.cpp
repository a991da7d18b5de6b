/*
 * Shows a game's header over its rooms and keeps both in step with the server's answers. The
 * record passed in supplies the id, the first title and the first header; once the model holds the
 * server's record, that one takes over the title and header and supplies the download address.
 * Each answer passes through answered(), which also sets how the status overlay looks and whether
 * it takes taps. The model must exist before the grid is built, because pageModel() dereferences
 * it unchecked.
 */
#include "discovery/ZVGameDetailController.h"

#include "app/router/ZVWebAddress.h"
#include "app/ui/ZVLoadStatusView.h"
#include "app/util/ZVDesktopOpener.h"
#include "app/util/ZVLogging.h"
#include "discovery/GameDetailHeaderView.h"
#include "discovery/HotSmallStyleCollectionCell.h"
#include "discovery/ScreenWidth.h"
#include "platform/ui/views/Button.h"

namespace {
const QString kRoomCell = QStringLiteral("HotSmallStyleCollectionCell");
const QColor kListColour(237, 234, 229);
// Shared by all instances; while empty, downloads go to the desktop's opener.
ZVGameDetailController::UrlOpener g_opener;
} // namespace

ZVGameDetailController::ZVGameDetailController(const std::shared_ptr<GameItem> &gameItem, QObject *parent)
    : ZVPagedGridController(parent), m_gameItem(gameItem) {
    // An absent name leaves the title unset ("游戏" then); an empty one is a title of its own.
    if (gameItem && !gameItem->game_name().isNull())
        setTitle(gameItem->game_name());
    else
        setTitle(QStringLiteral("游戏"));
}

void ZVGameDetailController::setUrlOpenerForTesting(UrlOpener opener) {
    g_opener = std::move(opener);
}

void ZVGameDetailController::viewDidLoad() {
    // A missing game gives an empty id, and the screen is still built.
    m_viewModel = new GameDetailViewModel(m_gameItem ? m_gameItem->jump_id() : QString(), this);
    if (auto *root = qobject_cast<ui::View *>(view()))
        root->setBackgroundColor(kListColour);
    const qreal W = mainScreenWidth();
    Grid grid;
    grid.itemSize = HotSmallStyleCollectionCell::cellSize();
    grid.inset = QMarginsF(10, 0, 10, 10);
    grid.headerSize = GameDetailHeaderView::headerSize(W);
    buildGrid(grid);
    collectionView()->setBackgroundColor(QColor(52, 52, 52));
    collectionView()->registerClass<HotSmallStyleCollectionCell>(kRoomCell);
    collectionView()->registerClassForSupplementaryView<GameDetailHeaderView>(
        ui::ElementKind::SectionHeader, QString::fromLatin1(GameDetailHeaderView::kReuseIdentifier));
    // Needed because every supplementary kind other than the header is dequeued under this
    // identifier.
    collectionView()->registerClassForSupplementaryView<ui::CollectionReusableView>(
        ui::ElementKind::SectionFooter, QStringLiteral("UICollectionReusableView"));
}

void ZVGameDetailController::answered(const std::optional<ZVError> &error) {
    const auto &item = m_viewModel ? m_viewModel->item() : nullptr;
    // Unlike in the constructor, an empty name is ignored here, so it can't blank the title
    // already shown.
    if (item && !item->game_name().isEmpty())
        setTitle(item->game_name());
    // The header stays usable behind an empty notice; a failure covers it and takes the retry tap.
    if (ZVLoadStatusView *overlay = listScreen() ? listScreen()->statusView() : nullptr) {
        // An error while rooms are already held, as when a later page fails, doesn't count as
        // failed, so the list stays visible.
        const bool failed = error && recordCount() == 0;
        overlay->setBackgroundColor(failed ? kListColour : QColor(Qt::transparent));
        // Without an error and with no rooms, the overlay lets taps through to the download
        // button. On a failure with no rooms, or once there are rooms, it accepts them.
        ui::setUserInteractionEnabled(overlay, failed || recordCount() > 0);
    }
    // With no rooms to add, this reload is what makes the header show the server's record.
    if (item && recordCount() == 0 && collectionView())
        collectionView()->reloadData();
}

void ZVGameDetailController::downBtnClick() {
    const auto &item = m_viewModel ? m_viewModel->item() : nullptr;
    // The record passed to the constructor is not used as a substitute, so the button does nothing
    // until the server's has come.
    if (!item)
        return;
    const QUrl url(item->down_url());
    // The address comes from the server, so anything but a web address is refused before it
    // reaches an opener. The log line leaves the address out.
    if (!ZVWebAddress::isWebAddress(url)) {
        qCWarning(lcDiscovery) << "game download address is not a web address; not opened";
        return;
    }
    if (g_opener)
        g_opener(url);
    else
        ZVDesktopOpener::open(url);
}

std::shared_ptr<ZVJumpItemProtocol> ZVGameDetailController::recordAt(qsizetype row) const {
    // Kept in step with the cell method, which reads the same roomAt, so a row's record is the
    // room drawn there.
    return m_viewModel ? m_viewModel->roomAt(row) : nullptr;
}

ui::CollectionViewCell *
ZVGameDetailController::collectionViewCellForItemAtIndexPath(ui::CollectionView *cv,
                                                             const ui::IndexPath &path) {
    // The cast relies on kRoomCell having been registered with this class in viewDidLoad.
    auto *cell = static_cast<HotSmallStyleCollectionCell *>(
        cv->dequeueReusableCellWithReuseIdentifier(kRoomCell, path));
    cell->setItem(m_viewModel ? m_viewModel->roomAt(path.item()) : nullptr);
    return cell;
}

ui::CollectionReusableView *ZVGameDetailController::collectionViewViewForSupplementaryElementOfKind(
    ui::CollectionView *cv, ui::ElementKind kind, const ui::IndexPath &path) {
    if (kind != ui::ElementKind::SectionHeader)
        return cv->dequeueReusableSupplementaryViewOfKind(kind, QStringLiteral("UICollectionReusableView"),
                                                          path);
    auto *header = static_cast<GameDetailHeaderView *>(cv->dequeueReusableSupplementaryViewOfKind(
        kind, QString::fromLatin1(GameDetailHeaderView::kReuseIdentifier), path));
    const auto &item = m_viewModel ? m_viewModel->item() : nullptr;
    // Until the server's record arrives the header shows the game the screen was opened with,
    // which may itself be null.
    header->setItem(item ? item : m_gameItem);
    // Headers are reused, so the same button can come through here many times. Without the unique
    // connection, one tap would open the download once for each pass.
    connect(header->downBtn(), &ui::Button::touchUpInside, this, &ZVGameDetailController::downBtnClick,
            Qt::UniqueConnection);
    return header;
}
