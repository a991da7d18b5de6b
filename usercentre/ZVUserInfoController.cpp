/*
 * Shows the user's picture, name, gender and age, and gathers edits in m_params until the save
 * button sends them in one request. Each editor, whether the name field or a presented picker,
 * updates what is shown and puts its value under the service's key, so m_params holds only what
 * was changed. saveClick() takes in the name and then leaves, asks for a name or sends, depending
 * on m_params. The self-description has a screen of its own and does not pass through m_params.
 */
#include "usercentre/ZVUserInfoController.h"

#include "app/TipManager.h"
#include "app/net/ZVHTTPAPIManager.h"
#include "app/session/UserViewModel.h"
#include "app/util/UIStoryboard+Util.h"
#include "platform/image/ImageLoader.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/views/Button.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Images.h"
#include "platform/ui/views/Label.h"
#include "usercentre/ZVUserDescViewController.h"
#include "usercentre/ZVUserInfoEditController.h"

#include <QLineEdit>
#include <QUrl>

namespace {

const QString kNickName = QStringLiteral("nick_name");
const QString kGender = QStringLiteral("gender");
const QString kAge = QStringLiteral("age");
const QString kAvatar = QStringLiteral("avatar");
constexpr qreal kAvatarSide = 50;

// Null when there is no current record or the record has no user; callers show empty values then.
std::shared_ptr<UserItem> currentUser() {
    const auto all = UserViewModel::sharedInstance().curUserAll();
    return all ? all->user() : nullptr;
}

// A row with a caption, a disclosure arrow and, optionally, a widget of its own before the arrow.
ui::TableViewCell *choiceRow(const QString &caption, qreal height) {
    auto *cell = new ui::TableViewCell;
    cell->textLabel()->setText(caption);
    cell->setAccessoryType(ui::TableViewCell::Accessory::DisclosureIndicator);
    cell->setRowHeight(height);
    return cell;
}

} // namespace

ZVUserInfoController::ZVUserInfoController(QObject *parent) : ZVLoginFormViewController(parent) {
    setObjectName(QStringLiteral("ZVUserInfoController"));
    setTitle(QStringLiteral("个人信息"));
    setHidesBottomBarWhenPushed(true);
    auto save = std::make_shared<ui::BarButtonItem>(QStringLiteral("保存"), [this] { saveClick(); });
    navigationItem()->setRightBarButtonItem(save);
}

void ZVUserInfoController::registerScreens() {
    UIStoryboardUtil::registerViewController(QStringLiteral("ZVSettings"),
                                             QStringLiteral("ZVUserInfoController"),
                                             [] { return new ZVUserInfoController; });
    // Row 4 creates the description screen by its registered name, so it has to be registered
    // along with this one.
    ZVUserDescViewController::registerScreens();
}

// An emptied name is stored as an invalid variant under its key, which differs from the key being
// absent: absent means unchanged, invalid means the user must enter a name. An emptied name blocks
// the save even when other values have changed.
ZVUserInfoController::SaveDecision ZVUserInfoController::saveDecision(const QVariantMap &params) {
    if (params.isEmpty())
        return SaveDecision::Pop;
    if (params.contains(kNickName) && !params.value(kNickName).isValid())
        return SaveDecision::AskForName;
    return SaveDecision::Send;
}

// An age picked earlier on this screen wins, so reopening the picker returns to it. A stored age
// of 0 counts as not given and starts at 20: with nothing picked, 0 gives 20 and 31 gives 31.
qint64 ZVUserInfoController::startingAge(const QVariantMap &params, qint64 userAge) {
    if (params.contains(kAge))
        return params.value(kAge).toLongLong();
    return userAge != 0 ? userAge : 20;
}

void ZVUserInfoController::viewDidLoad() {
    ZVLoginFormViewController::viewDidLoad();
    tableView()->heightForHeaderInSection = [](int) { return 10; };

    // The rows are added in the order that didSelectRow() switches on, picture 0 to description 4;
    // inserting or moving one means renumbering the cases there.
    ui::TableViewCell *avatarRow = choiceRow(QStringLiteral("头像"), 70);
    m_avatarImgView = new ui::ImageView;
    m_avatarImgView->setCircular(true);
    m_avatarImgView->setContentMode(ui::ContentMode::AspectFill);
    ui::setFrame(m_avatarImgView, QRectF(0, 0, kAvatarSide, kAvatarSide));
    avatarRow->setAccessoryView(m_avatarImgView);
    addRow(avatarRow);

    m_nameTextField = new QLineEdit;
    configureField(m_nameTextField, QStringLiteral("请输入昵称"));
    m_nameTextField->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    connect(m_nameTextField, &QLineEdit::editingFinished, this, &ZVUserInfoController::storeName);
    // Return gives up the focus, which closes the input.
    connect(m_nameTextField, &QLineEdit::returnPressed, this, [this] { m_nameTextField->clearFocus(); });
    addFieldRow(QStringLiteral("昵称"), m_nameTextField);

    ui::TableViewCell *genderRow = choiceRow(QStringLiteral("性别"), 50);
    m_genderLabel = genderRow->detailTextLabel();
    addRow(genderRow);
    ui::TableViewCell *ageRow = choiceRow(QStringLiteral("年龄"), 50);
    m_ageLabel = ageRow->detailTextLabel();
    addRow(ageRow);
    addRow(choiceRow(QStringLiteral("个人介绍"), 50));

    const std::shared_ptr<UserItem> user = currentUser();
    const QPixmap placeholder = ui::imageNamed(QStringLiteral("avatar_portrait_140"));
    m_avatarImgView->setImage(placeholder);
    if (user && !user->avatar().isEmpty())
        ImageLoader::shared().setImage(m_avatarImgView, QUrl(user->avatar()), placeholder);
    // setText() clears the field's modified flag, so filling in the current name does not count as
    // an edit in storeName().
    m_nameTextField->setText(user ? user->nick_name() : QString());
    m_genderLabel->setText(user ? user->genderString() : QString());
    m_ageLabel->setText(user ? user->ageString() : QString());
}

// Runs when editing ends and again from saveClick(); repeating it is harmless, since it just
// overwrites the same key. A name cleared by the user becomes an invalid variant, which
// saveDecision() looks for.
void ZVUserInfoController::storeName() {
    // Only a name the user changed goes to the service.
    if (!m_nameTextField || !m_nameTextField->isModified())
        return;
    const QString text = m_nameTextField->text();
    m_params.insert(kNickName, text.isEmpty() ? QVariant() : QVariant(text));
}

void ZVUserInfoController::didSelectRow(int row) {
    // Editing ends before a picker or another screen opens. The name row is left out because it is
    // about to give its field the focus.
    if (row != 1)
        endEditing();
    switch (row) {
    case 0:
        showAvatarSelect();
        break;
    case 1:
        m_nameTextField->setFocus();
        break;
    case 2:
        showGenderSelect();
        break;
    case 3:
        showAgeSelect();
        break;
    case 4:
        if (ui::NavigationController *nav = navigationController())
            if (ui::ViewController *desc = UIStoryboardUtil::instantiateViewControllerFrom(
                    QStringLiteral("ZVSettings"), QStringLiteral("ZVUserDescViewController")))
                nav->pushViewController(desc, true);
        break;
    default:
        break;
    }
}

void ZVUserInfoController::showGenderSelect() {
    QPointer<ZVUserInfoController> self(this);
    presentViewController(ZVUserInfoEditController::instanceForGenderSelect([self](qint64 index) {
                              if (self)
                                  self->genderSelected(index);
                          }),
                          true);
}

// The picker starts from the age chosen on this screen, else the stored one, and reports back
// through a guarded pointer in case the screen has gone.
void ZVUserInfoController::showAgeSelect() {
    const std::shared_ptr<UserItem> user = currentUser();
    QPointer<ZVUserInfoController> self(this);
    presentViewController(ZVUserInfoEditController::instanceForAgeSelect(
                              [self](qint64 age) {
                                  if (self)
                                      self->ageSelected(age);
                              },
                              startingAge(m_params, user ? user->age() : 0)),
                          true);
}

void ZVUserInfoController::showAvatarSelect() {
    QPointer<ZVUserInfoController> self(this);
    // Two steps: the first sheet gives the source, then pickAvatar() gives the picture. Each
    // answer can come after the screen is gone, so the pointer is checked in both.
    presentViewController(ZVUserInfoEditController::instanceForAvatarSourceSelect([self](qint64 source) {
                              if (!self)
                                  return;
                              ZVUserInfoEditController::pickAvatar(
                                  source, self->view(), self,
                                  [self](const QByteArray &jpeg, const QImage &image) {
                                      if (self)
                                          self->avatarPicked(jpeg, image);
                                  });
                          }),
                          true);
}

// The picker counts from 0 and the service from 1: index 0 shows 男 and stores 1, index 1 shows 女
// and stores 2.
void ZVUserInfoController::genderSelected(qint64 index) {
    m_genderLabel->setText(index == 0 ? QStringLiteral("男") : QStringLiteral("女"));
    m_params.insert(kGender, index + 1);
}

void ZVUserInfoController::ageSelected(qint64 age) {
    m_ageLabel->setText(QStringLiteral("%1岁").arg(age));
    m_params.insert(kAge, age);
}

void ZVUserInfoController::avatarPicked(const QByteArray &jpeg, const QImage &image) {
    // A download of the old picture may still be running; it is cancelled first so that it cannot
    // arrive later and cover the new one.
    ImageLoader::shared().cancelImage(m_avatarImgView);
    m_avatarImgView->setImage(QPixmap::fromImage(image));
    // The JPEG bytes are what is uploaded; the decoded image serves only for display.
    m_params.insert(kAvatar, jpeg);
}

void ZVUserInfoController::saveClick() {
    // The name is stored directly, so the decision below does not depend on the field having lost
    // its focus before the tap.
    storeName();
    endEditing();
    switch (saveDecision(m_params)) {
    case SaveDecision::Pop:
        if (ui::NavigationController *nav = navigationController())
            nav->popViewControllerAnimated(true);
        return;
    case SaveDecision::AskForName:
        refuse(m_nameTextField, QStringLiteral("请输入昵称"));
        return;
    case SaveDecision::Send:
        break;
    }
    if (m_saving)
        return; // one upload at a time
    // Cleared by the answer, whether it succeeds or fails. After a failure m_params still holds
    // the edits, so another tap sends them again.
    m_saving = true;
    QPointer<ZVUserInfoController> self(this);
    UserViewModel::sharedInstance().updateUserInfo(m_params, [self](const std::optional<ZVError> &error) {
        if (!self)
            return;
        self->m_saving = false;
        if (error) {
            // The service's own refusals are shown by the central error reaction; a failed
            // connection would otherwise pass in silence.
            if (error->domain == ZVHTTPAPIManager::kTransportErrorDomain)
                TipManager::showError(errorText(*error));
            return;
        }
        TipManager::showTip(QStringLiteral("个人信息修改成功"));
        if (ui::NavigationController *nav = self->navigationController())
            nav->popViewControllerAnimated(true);
    });
}
