/*
 * Completes the sign-up around one shared map, m_params, which arrives already holding the values
 * of the previous screen. Loading the view builds the rows and the footer, then copies known
 * values from the map into the widgets. Gender, age and avatar choices write themselves back to
 * the map at once, while the nick name is added only when the register button is pressed. The
 * whole map then goes to UserViewModel, so keys this screen does not know travel along unchanged.
 * The widgets only show state; what is not in the map is not sent.
 */
#include "usercentre/ZVRegisterSecondViewController.h"

#include "app/TipManager.h"
#include "app/session/UserViewModel.h"
#include "app/util/UIStoryboard+Util.h"
#include "platform/image/ImageLoader.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/views/Button.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Images.h"
#include "usercentre/ZVUserInfoEditController.h"

#include <QLineEdit>
#include <QUrl>

namespace {

// Both buttons start at x = 0 in their parent, so the caller has to move the second one. The
// selected colour is what shows the choice.
ui::Button *genderButton(const QString &title, QWidget *parent) {
    auto *button = new ui::Button(parent);
    button->setTitle(title);
    button->setPixelFont(15);
    button->setTitleColor(QColor(153, 153, 153));
    button->setTitleColor(QColor(246, 146, 0), ui::ControlState::Selected);
    ui::setFrame(button, QRectF(0, 0, 50, 32));
    return button;
}

} // namespace

ZVRegisterSecondViewController::ZVRegisterSecondViewController(QObject *parent)
    : ZVLoginFormViewController(parent) {
    setTitle(QStringLiteral("完善资料"));
}

void ZVRegisterSecondViewController::registerScreens() {
    UIStoryboardUtil::registerViewController(QStringLiteral("ZVLogin"),
                                             QStringLiteral("ZVRegisterSecondViewController"),
                                             [] { return new ZVRegisterSecondViewController; });
}

void ZVRegisterSecondViewController::viewDidLoad() {
    // The avatar on top, then name, gender and age.
    m_avatarImgView = new ui::ImageView;
    m_avatarImgView->setCircular(true);
    m_avatarImgView->setImage(ui::imageNamed(QStringLiteral("register_portrait")));
    // A child of the picture, so it moves with it when the picture is put into the footer; its
    // taps open the source choice.
    m_avatarBtn = new ui::Button(m_avatarImgView);
    connect(m_avatarBtn, &ui::Button::touchUpInside, this,
            &ZVRegisterSecondViewController::avatarSelectClick);

    m_nameField = new QLineEdit;
    configureField(m_nameField, QStringLiteral("请输入昵称"));
    // Set before initUI() fills the field: QLineEdit also cuts text set by code, so a supplied
    // name of 25 characters shows its first 20.
    m_nameField->setMaxLength(20);
    connect(m_nameField, &QLineEdit::returnPressed, m_nameField, [this] { m_nameField->clearFocus(); });
    addFieldRow(QStringLiteral("昵称"), m_nameField);

    auto *genders = new ui::View;
    // 110 is two buttons of 50 with a gap of 10, which puts the second one at x = 60.
    ui::setFrame(genders, QRectF(0, 0, 110, 32));
    m_maleBtn = genderButton(QStringLiteral("男"), genders);
    m_femaleBtn = genderButton(QStringLiteral("女"), genders);
    ui::setFrame(m_femaleBtn, QRectF(60, 0, 50, 32));
    connect(m_maleBtn, &ui::Button::touchUpInside, this, &ZVRegisterSecondViewController::maleBtnClick);
    connect(m_femaleBtn, &ui::Button::touchUpInside, this, &ZVRegisterSecondViewController::femaleBtnClick);
    // The row takes a line edit, which gender has no use for, so one is passed and then hidden.
    // The gender box holds just buttons, so the search cannot hit another field of it.
    ui::TableViewCell *genderRow = addFieldRow(QStringLiteral("性别"), new QLineEdit, genders);
    if (auto *spacer = genderRow->findChild<QLineEdit *>())
        spacer->hide();

    m_ageField = new QLineEdit;
    configureField(m_ageField, QStringLiteral("请选择年龄"));
    // The field only displays the age. Without focus and mouse events, a tap goes through to the
    // row, and didSelectRow() opens the age choice.
    m_ageField->setReadOnly(true);
    m_ageField->setFocusPolicy(Qt::NoFocus);
    m_ageField->setAttribute(Qt::WA_TransparentForMouseEvents);
    addFieldRow(QStringLiteral("年龄"), m_ageField)
        ->setAccessoryType(ui::TableViewCell::Accessory::DisclosureIndicator);

    QWidget *box = footer(220);
    // The picture was made without a parent; from here the footer owns it.
    m_avatarImgView->setParent(box);
    m_registerBtn = mainButton(QStringLiteral("注册"), box);
    connect(m_registerBtn, &ui::Button::touchUpInside, this,
            &ZVRegisterSecondViewController::registerBtnClick);
    // Comes last because it writes to the name, age, avatar and gender widgets made above.
    initUI();
}

// Runs top to bottom as picture 20 to 110 and button 140 to 184, within the 220 high footer. At a
// width of 375 the picture starts at (375 - 90) / 2 = 142.5. The avatar button's frame is relative
// to the picture, hence 0, 0.
void ZVRegisterSecondViewController::layoutFooter(qreal width) {
    ui::setFrame(m_avatarImgView, QRectF((width - 90) / 2, 20, 90, 90));
    ui::setFrame(m_avatarBtn, QRectF(0, 0, 90, 90));
    ui::setFrame(m_registerBtn, QRectF(15, 140, width - 30, 44));
}

void ZVRegisterSecondViewController::initUI() {
    m_nameField->setText(m_params.value(QStringLiteral("nick_name")).toString());
    // Without the check a missing age would show a bare "岁" instead of the placeholder; an age of
    // 25 shows "25岁".
    if (m_params.contains(QStringLiteral("age")))
        m_ageField->setText(QStringLiteral("%1岁").arg(m_params.value(QStringLiteral("age")).toString()));
    const QString avatarUrl = m_params.value(QStringLiteral("avatar_url")).toString();
    if (!avatarUrl.isEmpty())
        ImageLoader::shared().setImage(m_avatarImgView, QUrl(avatarUrl),
                                       ui::imageNamed(QStringLiteral("register_portrait")));
    // A missing or non-numeric value converts to 0, which leaves both buttons unselected.
    const qint64 gender = m_params.value(QStringLiteral("gender")).toLongLong();
    m_maleBtn->setSelected(gender == 1);
    m_femaleBtn->setSelected(gender == 2);
}

// The two buttons know nothing of each other, so each handler sets both. The numbers stored, 1
// here and 2 for female, are the ones initUI() reads.
void ZVRegisterSecondViewController::maleBtnClick() {
    m_maleBtn->setSelected(true);
    m_femaleBtn->setSelected(false);
    m_params.insert(QStringLiteral("gender"), 1);
}

void ZVRegisterSecondViewController::femaleBtnClick() {
    m_femaleBtn->setSelected(true);
    m_maleBtn->setSelected(false);
    m_params.insert(QStringLiteral("gender"), 2);
}

// Rows count in the order they were added: 0 name, 1 gender, 2 age. Row 0 skips endEditing()
// because the name field is about to take the focus; row 1 only ends editing, as its buttons
// handle their own taps.
void ZVRegisterSecondViewController::didSelectRow(int row) {
    if (row != 0)
        endEditing();
    if (row == 0)
        m_nameField->setFocus();
    else if (row == 2)
        showAgeSelect();
}

void ZVRegisterSecondViewController::showAgeSelect() {
    QPointer<ZVRegisterSecondViewController> self(this);
    presentViewController(ZVUserInfoEditController::instanceForAgeSelect(
                              [self](qint64 age) {
                                  if (!self)
                                      return;
                                  self->m_ageField->setText(QStringLiteral("%1岁").arg(age));
                                  // The number goes to the map and the text with its suffix to the
                                  // field; only the number is sent.
                                  self->m_params.insert(QStringLiteral("age"), age);
                              },
                              0),
                          true);
}

void ZVRegisterSecondViewController::avatarSelectClick() {
    showAvatarSelect();
}

void ZVRegisterSecondViewController::showAvatarSelect() {
    QPointer<ZVRegisterSecondViewController> self(this);
    presentViewController(ZVUserInfoEditController::instanceForAvatarSourceSelect([self](qint64 source) {
                              if (self)
                                  self->pickAvatar(int(source));
                          }),
                          true);
}

// The decoded image is for display, the JPEG bytes are what gets sent. They go under "avatar",
// apart from the "avatar_url" that initUI() shows, so both can be in the map.
void ZVRegisterSecondViewController::pickAvatar(int source) {
    ZVUserInfoEditController::pickAvatar(source, view(), this,
                                         [this](const QByteArray &jpeg, const QImage &image) {
                                             m_avatarImgView->setImage(QPixmap::fromImage(image));
                                             m_params.insert(QStringLiteral("avatar"), jpeg);
                                         });
}

// The name is the one value required here; gender, age and avatar may be absent. This is also
// where the name enters the map, so it has to run before the map is sent.
bool ZVRegisterSecondViewController::evaluateParams() {
    if (m_nameField->text().isEmpty())
        return refuse(m_nameField, QStringLiteral("请输入昵称"));
    m_params.insert(QStringLiteral("nick_name"), m_nameField->text());
    return true;
}

void ZVRegisterSecondViewController::registerBtnClick() {
    if (!evaluateParams())
        return;
    // One sign-up at a time: the button comes back only with the outcome.
    m_registerBtn->setEnabled(false);
    QPointer<ZVRegisterSecondViewController> self(this);
    // Runs on success too, where it only enables the button again; moving on from this screen is
    // not done here.
    auto outcome = [self](const std::optional<ZVError> &error) {
        if (!self)
            return;
        self->m_registerBtn->setEnabled(true);
        if (error)
            TipManager::showError(errorText(*error));
    };
    UserViewModel::sharedInstance().registerWith(m_params, outcome);
}
