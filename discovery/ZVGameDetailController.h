#pragma once

#include "discovery/GameDetailViewModel.h"
#include "discovery/GameItem.h"
#include "discovery/ZVPagedGridController.h"

#include <QUrl>

#include <functional>

// One game: its header with the download button over a grid of its live rooms, page by page.
// Titled by the game's name ("游戏" without one), then by the server's name once it comes.
class ZVGameDetailController : public ZVPagedGridController {
    Q_OBJECT
public:
    using UrlOpener = std::function<bool(const QUrl &)>;

    explicit ZVGameDetailController(const std::shared_ptr<GameItem> &gameItem, QObject *parent = nullptr);

    const std::shared_ptr<GameItem> &gameItem() const { return m_gameItem; }
    GameDetailViewModel *viewModel() const { return m_viewModel; }

    // Opens the server record's download address outside the app, when it is a web address.
    void downBtnClick();
    // The desktop's opener; another for tests (empty: the desktop's again).
    static void setUrlOpenerForTesting(UrlOpener opener);

    ui::CollectionViewCell *collectionViewCellForItemAtIndexPath(ui::CollectionView *cv,
                                                                 const ui::IndexPath &path) override;
    ui::CollectionReusableView *
    collectionViewViewForSupplementaryElementOfKind(ui::CollectionView *cv, ui::ElementKind kind,
                                                    const ui::IndexPath &path) override;

protected:
    void viewDidLoad() override;
    ZVPageViewModel &pageModel() override { return *m_viewModel; }
    qsizetype recordCount() const override { return m_viewModel ? m_viewModel->roomCount() : 0; }
    std::shared_ptr<ZVJumpItemProtocol> recordAt(qsizetype row) const override;
    void answered(const std::optional<ZVError> &error) override;

private:
    std::shared_ptr<GameItem> m_gameItem;
    QPointer<GameDetailViewModel> m_viewModel;
};
