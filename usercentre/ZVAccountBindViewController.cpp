/*
 * Lists the account's sign-in methods and starts the step that fits a tapped row. The table
 * callbacks read rows straight from the view model, so the model changes first and reloadTable
 * follows. An unbound row leads to the phone form or to an outside authorisation, whose result is
 * sent on as a bind request; the bound password row opens the password form. Answers that may come
 * late hold a QPointer to the controller and do nothing once it is gone.
 */
#include "usercentre/ZVAccountBindViewController.h"

#include "app/TipManager.h"
#include "app/ui/ZVLoadStatusView.h"
#include "app/util/UIStoryboard+Util.h"
#include "platform/ui/controllers/NavigationController.h"
#include "usercentre/AccountBindCells.h"
#include "usercentre/ZVLoginFormViewController.h"
#include "usercentre/ZVLoginPanelViewController.h"
#include "usercentre/ZVPhoneBindPassViewController.h"
#include "usercentre/ZVSocialLogin.h"

ZVAccountBindViewController::ZVAccountBindViewController(QObject *parent) : ZVBaseViewController(parent) {
    setObjectName(QStringLiteral("ZVAccountBindViewController"));
    setTitle(QStringLiteral("帐号与安全"));
    setHidesBottomBarWhenPushed(true);
}

// Creates the model on first use, so the table callbacks and the loaders can ask for it in any
// order. The controller is its QObject parent and deletes it.
AccountBindViewModel *ZVAccountBindViewController::viewModel() {
    if (!m_viewModel)
        m_viewModel = new AccountBindViewModel(this);
    return m_viewModel;
}

void ZVAccountBindViewController::loadView() {
    auto *root = new ui::LayoutView;
    root->setBackgroundColor(QColor(237, 234, 229));
    m_tableView = new ui::TableView(root);
    root->onLayout = [this, root] {
        ui::setFrame(m_tableView, ui::bounds(root));
        m_tableView->setContentInsetTop(64);
    };
    setView(root);
}

void ZVAccountBindViewController::viewDidLoad() {
    initUI();
}

void ZVAccountBindViewController::initUI() {
    ui::TableView *table = m_tableView;
    table->numberOfSections = [this] { return int(viewModel()->dataSource().size()); };
    table->numberOfRowsInSection = [this](int section) {
        return int(viewModel()->dataSource().value(section).size());
    };
    table->cellForRowAtIndexPath = [this](const ui::IndexPath &path) -> ui::TableViewCell * {
        // QList::value() gives an empty section or a null row for an index out of range, so a
        // stale path does not read past the list.
        const auto row = viewModel()->dataSource().value(path.section).value(path.row);
        AccountBindCell *cell = nullptr;
        // Cells are made anew on each call, not dequeued, which is why reloadTable has to dispose
        // of the old ones.
        if (path.section == 0)
            cell = new AccountBindFirstStyleCell;
        else
            cell = new AccountBindSecondStyleCell;
        cell->setModel(row);
        return cell;
    };
    // 8 points between the sections, as the footers were.
    table->heightForHeaderInSection = [](int section) { return section == 0 ? 10 : 8; };
    table->didSelectRowAtIndexPath = [this](const ui::IndexPath &path) {
        tableViewDidSelectRowAtIndexPath(path);
    };
    QPointer<ZVAccountBindViewController> self(this);
    KQLoadStatus::addLoadStatusViewWithLoadHandler(table, [self] {
        if (self)
            self->getBindingList();
    });
    // The first load goes through the overlay's handler, the same one a retry uses, so both end in
    // getBindingList.
    KQLoadStatus::statusView(table)->triggerLoading();
}

void ZVAccountBindViewController::reloadTable() {
    // The old rows go with the reload; the table keeps no cell of its own.
    QList<ui::TableViewCell *> old;
    // The cells are collected before reloadData, while the table can still find them. deleteLater
    // waits for the event loop, so a cell whose own event led here is not destroyed while its code
    // runs.
    for (int s = 0; s < m_tableView->sectionCount(); ++s)
        for (int r = 0; r < m_tableView->rowCount(s); ++r)
            old << m_tableView->cellAt({s, r});
    m_tableView->reloadData();
    for (ui::TableViewCell *cell : old)
        if (cell)
            cell->deleteLater();
}

void ZVAccountBindViewController::getBindingList() {
    QPointer<ZVAccountBindViewController> self(this);
    viewModel()->getBindingList([self](const std::optional<ZVError> &error) {
        if (!self)
            return;
        ZVLoadStatusView *status = KQLoadStatus::statusView(self->m_tableView);
        // A failed load leaves the table's rows as they were; they are rebuilt on success alone.
        if (error) {
            status->setStatusFail();
            return;
        }
        status->setStatusSuccess();
        self->reloadTable();
    });
}

void ZVAccountBindViewController::tableViewDidSelectRowAtIndexPath(const ui::IndexPath &path) {
    m_tableView->deselectRowAtIndexPath(path, true);
    const auto row = viewModel()->dataSource().value(path.section).value(path.row);
    if (!row)
        return;
    // The bound state decides first: an unbound row starts binding, whatever its platform. Of the
    // bound rows, "secret" alone goes further, so tapping a bound phone or outside account does
    // nothing more than deselect it.
    if (!row->is_bind()) {
        thirdOauthWithpPlatform(row->platform());
        return;
    }
    if (row->platform() != QLatin1String("secret"))
        return;
    ZVLoginPanelViewController::registerScreens();
    auto *reset =
        qobject_cast<ZVPhoneBindPassViewController *>(UIStoryboardUtil::instantiateViewControllerFrom(
            QStringLiteral("ZVLogin"), QStringLiteral("ZVPhoneBindPassViewController")));
    if (!reset || !navigationController())
        return;
    // The full number from the list, never the masked text of the row.
    reset->setPhoneNumber(row->bind_id());
    // Type 2 goes with the password row; the phone binding below uses the same screen with type 1.
    reset->setType(2);
    navigationController()->pushViewController(reset, true);
}

void ZVAccountBindViewController::thirdOauthWithpPlatform(const QString &platform) {
    // An empty platform means the phone, which has its own form; other values go to the outside
    // authorisation.
    if (!platform.isEmpty()) {
        QPointer<ZVAccountBindViewController> self(this);
        ZVSocialLogin::authorize(platform, view(), this,
                                 [self](const SocialAccount &account, const SocialLoginResponse &) {
                                     if (self)
                                         self->loginWithShareInfos(account);
                                 });
        return;
    }
    ZVLoginPanelViewController::registerScreens();
    auto *bind =
        qobject_cast<ZVPhoneBindPassViewController *>(UIStoryboardUtil::instantiateViewControllerFrom(
            QStringLiteral("ZVLogin"), QStringLiteral("ZVPhoneBindPassViewController")));
    if (!bind || !navigationController())
        return;
    bind->setType(1);
    QPointer<ZVAccountBindViewController> self(this);
    bind->bindSuccessedBlock = [self](const QJsonObject &data) {
        if (!self)
            return;
        // The form's reply updates the model directly, so the new binding shows without fetching
        // the list again.
        self->viewModel()->handleResponsedData(data);
        self->reloadTable();
    };
    navigationController()->pushViewController(bind, true);
}

QVariantMap ZVAccountBindViewController::bindParams(const SocialAccount &account, const QString &code) {
    QVariantMap params = ZVSocialLogin::loginParams(account, code);
    // A null name also counts as empty and is replaced by a non-null empty string, so the key is
    // present either way.
    params.insert(QStringLiteral("nick_name"),
                  account.userName.isEmpty() ? QString(QStringLiteral("")) : account.userName);
    return params;
}

void ZVAccountBindViewController::loginWithShareInfos(const SocialAccount &account) {
    const QVariantMap params = bindParams(account, ZVSocialLogin::serverPlatformCode(account.platformName));
    QPointer<ZVAccountBindViewController> self(this);
    viewModel()->thirdBindSocialWithParams(params, [self](const std::optional<ZVError> &error) {
        if (!self)
            return;
        if (error) {
            TipManager::showError(ZVLoginFormViewController::errorText(*error));
            return;
        }
        // The rows are redrawn from the model without a new list request.
        self->reloadTable();
    });
}
