/*
 * Builds and runs the settings screen: a table of five sections whose cells are made once in
 * loadView() and kept in m_cells. initUI() fills them from the settings store and the current
 * user, and runs again when a login or a user update is announced; a logout pops the screen
 * instead. Switches write straight to the store, and row taps are told apart by section and row,
 * so the cell order and the tap handler must agree. The cache size is summed on a worker thread
 * and shown later, guarded by a counter that a clear or a newer sum advances.
 */
#include "app/settings/ZVSettingsController.h"

#include "app/GlobalAppService.h"
#include "app/TipManager.h"
#include "app/browser/ZVWebPages.h"
#include "app/browser/ZVWebScreen.h"
#include "app/net/ZVResponseCache.h"
#include "app/router/ZVPlaceholderViewController.h"
#include "app/session/UserViewModel.h"
#include "app/settings/ZVSettingsStore.h"
#include "app/ui/ZVViewStyleConfigurator.h"
#include "app/util/UIStoryboard+Util.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/image/ImageLoader.h"
#include "platform/ui/controllers/AlertView.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/TabBarController.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/views/Button.h"
#include "platform/ui/views/Fonts.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Images.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/Switch.h"
#include "player/ZVVideoQualityTitles.h"
#include "usercentre/ZVAccountBindViewController.h"
#include "usercentre/ZVFeedbackViewController.h"
#include "usercentre/ZVLoginPanelViewController.h"

#include <QCoreApplication>
#include <QThreadPool>
#include <QUrl>

namespace {

const QString kStoryboard = QStringLiteral("ZVSettings");

// The screens the settings screen opens that may not exist yet: the registered one, or a titled
// placeholder standing in for it.
ui::ViewController *settingsScreen(const QString &className, const QString &title) {
    if (UIStoryboardUtil::isRegistered(kStoryboard, className))
        return UIStoryboardUtil::instantiateViewControllerFrom(kStoryboard, className);
    return new ZVPlaceholderViewController(className, title);
}

ui::TableViewCell *titledCell(const QString &title, ui::TableViewCell::Accessory accessory) {
    auto *cell = new ui::TableViewCell;
    cell->textLabel()->setText(title);
    cell->setAccessoryType(accessory);
    return cell;
}

ui::TableViewCell *switchCell(const QString &title, ui::Switch *toggle) {
    auto *cell = titledCell(title, ui::TableViewCell::Accessory::None);
    // The switch takes the input; the row itself has no branch in the tap handler, so it shows no
    // selection.
    cell->setSelectionStyle(ui::TableViewCell::SelectionStyle::None);
    cell->setAccessoryView(toggle);
    return cell;
}

// The profile row lays its avatar and name out itself.
class ProfileCell : public ui::TableViewCell {
public:
    ProfileCell() {
        setRowHeight(80);
        setAccessoryType(Accessory::DisclosureIndicator);
        avatar = new ui::ImageView(contentView());
        avatar->setContentMode(ui::ContentMode::AspectFill);
        // Half of the 56 given to the avatar in layoutSubviews(), which makes it a circle; change
        // both together.
        avatar->setCornerRadius(28);
        name = new ui::Label(contentView());
        name->setPixelFont(17);
        name->setTextColor(QColor(51, 51, 51));
    }
    ui::ImageView *avatar;
    ui::Label *name;

protected:
    void layoutSubviews() override {
        TableViewCell::layoutSubviews();
        const QRectF b = ui::bounds(contentView());
        avatar->setFrame(QRectF(15, (b.height() - 56) / 2, 56, 56));
        // 83 is the left margin 15, the avatar 56 and a gap of 12. A row narrower than that gets
        // width 0 instead of a negative one.
        ui::setFrame(name, QRectF(83, 0, qMax<qreal>(0, b.width() - 83), b.height()));
    }
};

// The logout row: the button alone on the table's background.
class LogoutCell : public ui::TableViewCell {
public:
    explicit LogoutCell(ui::Button *button) : button(button) {
        setRowHeight(44);
        setBackgroundColor(Qt::transparent);
        setSelectionStyle(SelectionStyle::None);
        ui::addSubview(contentView(), button);
    }
    ui::Button *button;

protected:
    void layoutSubviews() override {
        TableViewCell::layoutSubviews();
        ui::setFrame(button, QRectF(15, 0, ui::bounds(this).width() - 30, 44));
    }
    // Nothing of a cell is drawn: no background, no selection and no line under the button, even
    // when the table gives its last row a full-width line.
    void paintEvent(QPaintEvent *) override {}
};

} // namespace

ZVSettingsController::ZVSettingsController(QObject *parent) : ZVBaseViewController(parent) {
    setTitle(QStringLiteral("设置"));
    setHidesBottomBarWhenPushed(true);
}

ZVSettingsController::~ZVSettingsController() {
    // The observers capture this as a bare pointer, so they have to be gone before the object is.
    NotificationCenter::defaultCenter().removeObserver(this);
}

void ZVSettingsController::registerScreens() {
    UIStoryboardUtil::registerViewController(kStoryboard, QStringLiteral("ZVSettingsController"),
                                             [] { return new ZVSettingsController; });
    ZVFeedbackViewController::registerScreens();
}

QString ZVSettingsController::cacheSizeText(qint64 bytes) {
    // The first division is on integers and drops what is left below 1024 bytes: 1573000 bytes
    // become 1536 and then "1.50M", while 1023 bytes or a negative sum give "0.00M".
    return QString::asprintf("%.2fM", double(qMax<qint64>(0, bytes) / 1024) / 1024.0);
}

QString ZVSettingsController::footerText(const QString &version, const QString &build) {
    return QStringLiteral("Version %1").arg(version) + QStringLiteral("    Build %1").arg(build);
}

qint64 ZVSettingsController::qualityForSheetIndex(int index) {
    const QList<qint64> &codes = ZVVideoQualityMenuCodes(); // 269, 258, 259, 261, 264
    // Button 0 is the cancel button, so the codes start at 1: with the list noted above, button 1
    // gives 269 and button 5 gives 264. Other indexes give -1.
    return index >= 1 && index <= codes.size() ? codes.at(index - 1) : -1;
}

void ZVSettingsController::loadView() {
    auto *table = new ui::TableView;
    table->setContentInsetTop(64); // under the navigation bar
    m_tableView = table;

    auto *profile = new ProfileCell;
    m_avatarImgView = profile->avatar;
    m_nameLabel = profile->name;

    m_hardDecodeSwitch = new ui::Switch;
    m_tipNotWIFISwitch = new ui::Switch;
    m_backgroundSoundSwitch = new ui::Switch;
    connect(m_hardDecodeSwitch, &ui::Switch::valueChanged, this,
            [this] { hardDecodeSwitchClick(m_hardDecodeSwitch); });
    connect(m_tipNotWIFISwitch, &ui::Switch::valueChanged, this,
            [this] { tipNotWIFIClick(m_tipNotWIFISwitch); });
    connect(m_backgroundSoundSwitch, &ui::Switch::valueChanged, this,
            [this] { backgroundSoundClick(m_backgroundSoundSwitch); });

    auto *quality =
        titledCell(QStringLiteral("播放清晰度"), ui::TableViewCell::Accessory::DisclosureIndicator);
    // The labels inside the cells are kept, so initUI() and the cache sum can change their text
    // without making the rows again.
    m_resolutionLabel = quality->detailTextLabel();
    auto *cache = titledCell(QStringLiteral("清除缓存"), ui::TableViewCell::Accessory::None);
    m_cacheSizeLabel = cache->detailTextLabel();

    m_logoutBtn = new ui::Button;
    m_logoutBtn->setTitle(QStringLiteral("退出登录"));
    m_logoutBtn->setPixelFont(17);
    connect(m_logoutBtn, &ui::Button::touchUpInside, this, &ZVSettingsController::logoutBtnclick);

    using Accessory = ui::TableViewCell::Accessory;
    // The position here is the section and row number used in tableViewDidSelectRowAtIndexPath();
    // a row moved or inserted here needs the same change there.
    m_cells = {
        {profile},
        {titledCell(QStringLiteral("帐号与安全"), Accessory::DisclosureIndicator)},
        {switchCell(QStringLiteral("硬件解码"), m_hardDecodeSwitch),
         switchCell(QStringLiteral("非WiFi网络播放提醒"), m_tipNotWIFISwitch),
         switchCell(QStringLiteral("后台播放声音"), m_backgroundSoundSwitch), quality},
        {cache, titledCell(QStringLiteral("意见反馈"), Accessory::DisclosureIndicator),
         titledCell(QStringLiteral("关于我们"), Accessory::DisclosureIndicator)},
        {new LogoutCell(m_logoutBtn)},
    };
    // Every cell gets its parent now, also the logout row that may not be on show, so that Qt
    // deletes them all with the table's content.
    for (auto &section : m_cells)
        for (auto &cell : section)
            cell->setParent(table->contentWidget());

    // Has to match the number of groups in m_cells.
    table->numberOfSections = [] { return 5; };
    table->numberOfRowsInSection = [this](int section) {
        // Logged out, the section stays with no rows, so the row count must be asked again after a
        // login.
        if (section == 4)
            return UserViewModel::sharedInstance().isLogin() ? 1 : 0;
        return section >= 0 && section < int(m_cells.size()) ? int(m_cells[size_t(section)].size()) : 0;
    };
    table->cellForRowAtIndexPath = [this](const ui::IndexPath &path) { return cellAt(path); };
    table->heightForHeaderInSection = [](int section) -> qreal { return section == 4 ? 30 : 10; };
    table->didSelectRowAtIndexPath = [this](const ui::IndexPath &path) {
        tableViewDidSelectRowAtIndexPath(path);
    };
    setView(table);
}

ui::TableViewCell *ZVSettingsController::cellAt(const ui::IndexPath &path) const {
    // The range is tested as int first; a negative section cast to size_t would become a huge
    // index.
    if (path.section < 0 || path.section >= int(m_cells.size()))
        return nullptr;
    const auto &rows = m_cells[size_t(path.section)];
    return path.row >= 0 && path.row < int(rows.size()) ? rows[size_t(path.row)].data() : nullptr;
}

void ZVSettingsController::viewDidLoad() {
    initUI();
    m_tableView->reloadData();
    // Registered last: the login and update handlers fill and reload the table, so it must exist
    // and hold its rows by then.
    registerNotification();
}

void ZVSettingsController::initUI() {
    if (!m_tableView)
        return;
    // Footer: the version and the build.
    if (!m_footerLabel) {
        m_footerLabel = new ui::Label;
        m_footerLabel->setFont(ui::systemFont(15));
        m_footerLabel->setTextColor(QColor(153, 153, 153));
        m_footerLabel->setAlignment(Qt::AlignCenter);
    }
    m_footerLabel->setText(footerText(GlobalAppService::appVersion(), GlobalAppService::build()));
    m_footerLabel->sizeToFit();
    // sizeToFit() supplies the width only; the height is set to 80 and the text is centred in it.
    ui::setFrame(m_footerLabel, QRectF(0, 0, ui::frame(m_footerLabel).width(), 80));
    m_tableView->setTableFooterView(m_footerLabel);

    ZVSettingsStore &settings = ZVSettingsStore::sharedInstance();
    m_hardDecodeSwitch->setOn(settings.isHardDecode());
    m_tipNotWIFISwitch->setOn(settings.isTipNoWIFI());
    m_backgroundSoundSwitch->setOn(settings.isBackGroundPlay());
    m_resolutionLabel->setText(videoQualityTitle(settings.videoQuality()));

    // The profile row: the user's picture and name, or the invitation to log in.
    UserViewModel &users = UserViewModel::sharedInstance();
    // The default avatar itself depends on the login state, so it is looked up on each run.
    const QPixmap placeholder = ui::imageNamed(UserItem::defaultAvatar());
    const auto record = users.isLogin() ? users.curUserAll() : nullptr;
    const auto user = record ? record->user() : nullptr;
    if (user) {
        ImageLoader::shared().setImage(m_avatarImgView, QUrl(user->avatar()), placeholder);
        m_nameLabel->setText(user->nick_name());
    } else {
        ImageLoader::shared().setImage(m_avatarImgView, QUrl(), placeholder);
        m_nameLabel->setText(QStringLiteral("点击登录"));
    }

    ZVViewStyleConfigurator::configBtn(m_logoutBtn);
    refreshCacheSize();
}

void ZVSettingsController::refreshCacheSize() {
    // The shared caches are made here on the main thread; the worker only reads their totals, which
    // are safe to read from any thread.
    ImageLoader *images = &ImageLoader::shared();
    ZVResponseCache::Cache *responses = &ZVResponseCache::sharedCache();
    // Each sum takes a new number. A later sum or a clear raises the counter, and the older result
    // no longer matches when it arrives.
    const quint64 generation = ++m_sizeGeneration;
    // The screen may go while the sum runs. The worker only passes this pointer on; it is read in
    // the queued call below.
    QPointer<ZVSettingsController> self(this);
    QThreadPool::globalInstance()->start([images, responses, generation, self] {
        const qint64 total =
            images->diskUsage() + responses->memoryCache().totalCost() + responses->diskCache().totalCost();
        const QString text = cacheSizeText(total);
        // Posted to the application object, which does not depend on this screen and lives on the
        // main thread, where the label may be changed.
        QMetaObject::invokeMethod(
            qApp,
            [self, generation, text] {
                // Dropped when the screen has gone, left its window, or cleared meanwhile.
                if (!self || generation != self->m_sizeGeneration || !self->m_cacheSizeLabel ||
                    !self->m_cacheSizeLabel->isVisible())
                    return;
                self->showCacheSize(text);
            },
            Qt::QueuedConnection);
    });
}

void ZVSettingsController::showCacheSize(const QString &text) {
    m_cacheSizeLabel->setText(text);
    // Sent after the label has its text. clearCacheData() sets its "0M" directly and sends no
    // signal.
    emit cacheSizeShown(text);
}

void ZVSettingsController::registerNotification() {
    NotificationCenter &center = NotificationCenter::defaultCenter();
    center.addObserver(this, UserViewModel::kNotification_DidLogin, [this](const auto &) { userDidLogin(); });
    center.addObserver(this, UserViewModel::kNotification_DidLogout,
                       [this](const auto &) { userDidLogout(); });
    center.addObserver(this, UserViewModel::kNotification_UserInfoDidUpdate,
                       [this](const auto &) { userInfoUpdate(); });
}

void ZVSettingsController::userDidLogin() {
    initUI();
    // The logout row appears only now, when the table asks for the row counts again.
    m_tableView->reloadData();
}

void ZVSettingsController::userInfoUpdate() {
    initUI();
    m_tableView->reloadData();
}

void ZVSettingsController::userDidLogout() {
    // Screens opened from here (user information, account binding) may lie above this one: they go
    // too, so nothing of the old user stays on the stack.
    ui::NavigationController *nav = navigationController();
    if (!nav)
        return;
    const QList<ui::ViewController *> stack = nav->viewControllers();
    // With this screen at index 1 and account binding at 2, the pop goes to index 0 and removes
    // both. At index 0, or -1 when not on the stack, there is no screen below to go back to.
    const qsizetype index = stack.indexOf(this);
    if (index > 0)
        nav->popToViewController(stack.at(index - 1), true);
}

void ZVSettingsController::hardDecodeSwitchClick(ui::Switch *sender) {
    ZVSettingsStore::sharedInstance().setIsHardDecode(sender->isOn());
}

void ZVSettingsController::tipNotWIFIClick(ui::Switch *sender) {
    ZVSettingsStore::sharedInstance().setIsTipNoWIFI(sender->isOn());
}

void ZVSettingsController::backgroundSoundClick(ui::Switch *sender) {
    ZVSettingsStore::sharedInstance().setIsBackGroundPlay(sender->isOn());
}

// The screen is not closed here: logout() posts kNotification_DidLogout and userDidLogout() does
// the pop, so a logout begun elsewhere has the same effect.
void ZVSettingsController::logoutBtnclick() {
    UserViewModel::sharedInstance().logout();
}

void ZVSettingsController::showVideoQualitySelect() {
    auto *sheet = new ui::ActionSheet(QStringLiteral("播放清晰度"));
    // Added first, so cancel is button 0 and the qualities follow from 1 in menu order, as
    // qualityForSheetIndex() expects.
    sheet->setCancelButtonIndex(sheet->addButtonWithTitle(QStringLiteral("取消")));
    for (qint64 code : ZVVideoQualityMenuCodes())
        sheet->addButtonWithTitle(videoQualityTitle(code));
    // Guards the handler against a click reported after this screen has gone.
    QPointer<ZVSettingsController> self(this);
    sheet->setClickedHandler([self](int index) {
        if (self)
            self->actionSheetClickedButtonAtIndex(index);
    });
    sheet->showInView(view());
}

void ZVSettingsController::actionSheetClickedButtonAtIndex(int index) {
    const qint64 quality = qualityForSheetIndex(index);
    // Cancel gives -1 and leaves the setting alone. The label is then set from the store in both
    // cases.
    if (quality >= 0)
        ZVSettingsStore::sharedInstance().setVideoQuality(quality);
    if (m_resolutionLabel)
        m_resolutionLabel->setText(videoQualityTitle(ZVSettingsStore::sharedInstance().videoQuality()));
}

void ZVSettingsController::clearCacheData() {
    ++m_sizeGeneration; // a sum still running describes the caches before the clear
    ImageLoader &images = ImageLoader::shared();
    images.clearMemory();
    // This result is known at once and is carried into the callback of the disk clear, so that one
    // message covers both caches.
    const bool responsesCleared = ZVResponseCache::sharedCache().removeAllObjects();
    images.clearDisk(this, [this, responsesCleared](bool imagesCleared) {
        if (responsesCleared && imagesCleared) {
            if (m_cacheSizeLabel)
                m_cacheSizeLabel->setText(QStringLiteral("0M"));
            TipManager::showTip(QStringLiteral("清除成功！"));
            return;
        }
        TipManager::showError(QStringLiteral("清除失败，请稍后重试"));
        // One of the caches may have been emptied all the same, so the size is summed again.
        refreshCacheSize();
    });
}

// Takes over the screen: without a navigation controller to own it, it is deleted here, and
// deleting a null screen does nothing.
void ZVSettingsController::pushScreen(ui::ViewController *screen) {
    if (ui::NavigationController *nav = navigationController(); nav && screen)
        nav->pushViewController(screen, true);
    else
        delete screen;
}

void ZVSettingsController::tableViewDidSelectRowAtIndexPath(const ui::IndexPath &path) {
    // Done first, so the row does not stay highlighted under the screen or sheet that the tap
    // opens.
    m_tableView->deselectRowAtIndexPath(path, true);
    const bool loggedIn = UserViewModel::sharedInstance().isLogin();
    if (path.section == 0 && path.row == 0) {
        if (loggedIn)
            pushScreen(settingsScreen(QStringLiteral("ZVUserInfoController"), QStringLiteral("个人信息")));
        else
            ZVLoginPanelViewController::showOnViewController(this);
    } else if (path.section == 1 && path.row == 0) {
        // Logged out, the panel goes over the tab bar controller when there is one, otherwise over
        // this screen.
        if (loggedIn)
            pushScreen(new ZVAccountBindViewController);
        else if (ui::ViewController *shell = tabBarController())
            ZVLoginPanelViewController::showOnViewController(shell);
        else
            ZVLoginPanelViewController::showOnViewController(this);
    } else if (path.section == 2 && path.row == 3) {
        // Row 3 follows the three switches, whose rows have no branch here; nor has the logout
        // row, whose button has its own handler.
        showVideoQualitySelect();
    } else if (path.section == 3 && path.row == 0) {
        clearCacheData();
    } else if (path.section == 3 && path.row == 1) {
        pushScreen(settingsScreen(QStringLiteral("ZVFeedbackViewController"), QStringLiteral("意见反馈")));
    } else if (path.section == 3 && path.row == 2) {
        pushScreen(ZVWebScreen::make(ZVWebPages::pageAddress(QStringLiteral("about"))));
    }
}
