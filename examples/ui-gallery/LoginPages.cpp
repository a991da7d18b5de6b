// The login family's own views: the icon-over-caption tiles, the mobile-number field, the send-code
// button counting down and the account screen's two row styles.
#include "GalleryPages.h"

#include "platform/ui/views/Images.h"
#include "platform/ui/views/View.h"
#include "usercentre/AccountBindCells.h"
#include "usercentre/SharedButton.h"
#include "usercentre/ZVCheckCodeButton.h"
#include "usercentre/ZVPhoneTextField.h"
#include "usercentre/ZVSocialLogin.h"

namespace {

// Lays out the login views on one fixed page: a row of social tiles, the phone field beside the
// send-code button, and four account rows. Each account row gets its own model, filled from a
// small local table, before its cell is placed. The registration at the end of the file hands this
// function to the gallery as the page's builder.
QWidget *loginViewsPage(QWidget *parent) {
    auto *v = new ui::View(parent);
    v->setBackgroundColor(QColor(237, 234, 229));
    ui::setFrame(v, QRectF(0, 64, 375, 603));
    const QList<QVariantMap> items = ZVSocialLogin::loginItems(true, true, true);
    for (int i = 0; i < items.size(); ++i) {
        auto *tile = new SharedButton(v);
        tile->setInfo(items.at(i));
        // Tiles are 100 wide with 12 between them, so the third covers 244 to 344 of the 375.
        ui::setFrame(tile, QRectF(20 + 112 * i, 20, 100, 75));
    }
    auto *field = new ZVPhoneTextField(v);
    field->setPhoneNumString(QStringLiteral("13800138000"));
    ui::setFrame(field, QRectF(20, 120, 200, 36));
    auto *button = new ZVCheckCodeButton(v);
    ui::setFrame(button, QRectF(240, 122, 110, 32));
    // Starts the countdown at once, so the page opens with the button counting.
    button->reStartCountDown();

    // The first member picks the row style; the last row is the unbound one.
    const struct {
        bool second;
        const char *title, *platform, *bindId;
        bool bound;
        const char *icon;
    } rows[] = {{false, "手机号", "", "13800000000", true, ""},
                {false, "密码", "secret", "13800000000", true, ""},
                {true, "微信", "wx", "小鱼", true, "room_share_weixin"},
                {true, "QQ", "qq", "", false, "room_share_qq"}};
    qreal y = 180;
    for (const auto &r : rows) {
        auto model = std::make_shared<ZVAccountBindModel>();
        model->setTitle(QString::fromUtf8(r.title));
        model->setPlatform(QString::fromLatin1(r.platform));
        model->setBind_id(QString::fromUtf8(r.bindId));
        model->setIs_bind(r.bound);
        model->setIcon(ui::imageNamed(QString::fromLatin1(r.icon)));
        // The two styles are different types, so one branch is cast to the shared base to give the
        // conditional a single type.
        AccountBindCell *cell = r.second ? static_cast<AccountBindCell *>(new AccountBindSecondStyleCell)
                                         : new AccountBindFirstStyleCell;
        cell->setParent(v);
        cell->setModel(model);
        ui::setFrame(cell, QRectF(0, y, 375, 53));
        // Rows stack without gaps from 180: 180, 233, 286 and 339, ending at 392.
        y += 53;
    }
    return v;
}

const gallery::Register registration(QStringLiteral("login-views"), QStringLiteral("登录"), loginViewsPage);

} // namespace
