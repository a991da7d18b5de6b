/*
 * Draws a login card over a dimmed backdrop and fades the whole view out on a mouse release. One
 * shared instance is built with its children in customInit, and show() attaches it to the root
 * controller's view if it has no parent, then sizes it. Children are not kept as members:
 * layoutSubviews finds them again by type or object name, so those names tie the two methods
 * together.
 */
#include "usercentre/ZVLoginPanelView.h"

#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/system/Application.h"
#include "platform/ui/views/Animator.h"
#include "platform/ui/views/Button.h"
#include "platform/ui/views/Label.h"
#include "usercentre/SharedButton.h"

#include <QMouseEvent>
#include <QPointer>

ZVLoginPanelView *ZVLoginPanelView::manager() {
    // Made once and kept while a screen holds it; a view whose screen went away is made anew.
    static QPointer<ZVLoginPanelView> view;
    if (!view)
        view = new ZVLoginPanelView;
    return view;
}

ZVLoginPanelView::ZVLoginPanelView() {
    customInit();
}

void ZVLoginPanelView::customInit() {
    // An alpha of 0.2 comes to 51 out of 255.
    setBackgroundColor(QColor(0, 0, 0, int(255 * 0.2)));
    m_card = new ui::View(this);
    m_card->setBackgroundColor(Qt::white);
    m_card->setCornerRadius(6);
    // Applies to the card's children as well, so a release over a tile or the button reaches this
    // view's mouseReleaseEvent.
    m_card->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *caption = new ui::Label(QStringLiteral("登录Quenlark"), m_card);
    caption->setObjectName(QStringLiteral("caption"));
    caption->setPixelFont(16);
    caption->setTextColor(QColor(76, 76, 76));
    caption->setAlignment(Qt::AlignCenter);
    const QList<QVariantMap> items{
        {{"type", "wechat"}, {"title", QStringLiteral("微信好友")}, {"image", "room_share_weixin"}},
        {{"type", "weibo"}, {"title", QStringLiteral("微博")}, {"image", "room_share_weibo"}},
        {{"type", "telentqq"}, {"title", QStringLiteral("QQ")}, {"image", "room_share_qq"}}};
    for (const QVariantMap &item : items)
        (new SharedButton(m_card))->setInfo(item);
    auto *phone = new ui::Button(m_card);
    phone->setObjectName(QStringLiteral("phone"));
    phone->setTitle(QStringLiteral("手机号码登录"));
    phone->setTitleColor(Qt::white);
    phone->setBackgroundColor(QColor(255, 172, 50));
    phone->setCornerRadius(15);
    for (const QString &text : {QStringLiteral("用户协议"), QStringLiteral("立刻登录")}) {
        auto *label = new ui::Label(text, m_card);
        // The visible text doubles as the lookup name, so changing it here means changing it in
        // layoutSubviews too.
        label->setObjectName(text);
        label->setPixelFont(14);
    }
}

void ZVLoginPanelView::show() {
    if (!parentWidget()) {
        ui::ViewController *root = ui::Application::shared().rootViewController();
        if (!root)
            return;
        ui::addSubview(root->view(), this);
    }
    // The fade-out leaves the alpha at 0, and the same instance may be shown again.
    setAlpha(1);
    setFrame(ui::bounds(parentWidget()));
    // Qualified because this class's own show() hides the base one, and a plain call would
    // recurse.
    QWidget::show();
    raise();
    layoutSubviews();
}

void ZVLoginPanelView::layoutSubviews() {
    const QRectF b = bounds();
    const qreal w = b.width() - 40;
    m_card->setFrame(QRectF((b.width() - w) / 2, (b.height() - 285) / 2, w, 285));
    ui::setFrame(m_card->findChild<ui::Label *>(QStringLiteral("caption")), QRectF(0, 10, w, 30));
    // At a width of 375 the card is 335 wide and each tile 103.95, so three tiles run from 10 to
    // about 322 and stay inside the card. They line up in the order customInit created them.
    const qreal tile = (b.width() - 60) * 0.33;
    const QList<SharedButton *> tiles = m_card->findChildren<SharedButton *>();
    for (int i = 0; i < tiles.size(); ++i)
        ui::setFrame(tiles.at(i), QRectF(10 + tile * i, 70, tile, 95));
    ui::setFrame(m_card->findChild<ui::Button *>(QStringLiteral("phone")), QRectF(20, 190, w - 40, 40));
    ui::setFrame(m_card->findChild<ui::Label *>(QStringLiteral("用户协议")), QRectF(20, 240, 100, 30));
    auto *right = m_card->findChild<ui::Label *>(QStringLiteral("立刻登录"));
    right->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    ui::setFrame(right, QRectF(w - 120, 240, 100, 30));
}

void ZVLoginPanelView::mouseReleaseEvent(QMouseEvent *event) {
    event->accept();
    QPointer<ZVLoginPanelView> self(this);
    // The view is removed only when the fade ends, and the guard covers its deletion before then.
    ui::Animator::animate(0.25, {ui::Change::alphaTo(this, 0)}, [self](bool) {
        if (self)
            ui::removeFromSuperview(self);
    });
}
