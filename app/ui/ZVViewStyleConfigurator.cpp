/*
 * Styles buttons with plain colour backgrounds and loads remote pictures behind a placeholder. The
 * two picture methods differ only in the placeholder and share configImgView, which changes the
 * content mode once a picture has come.
 */
#include "app/ui/ZVViewStyleConfigurator.h"

#include "app/AppResources.h"
#include "app/util/UIImage+Util.h"
#include "platform/image/ImageLoader.h"
#include "platform/ui/views/Button.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Images.h"

#include <QPointer>

void ZVViewStyleConfigurator::configBtn(ui::Button *button) {
    if (!button)
        return;
    button->setBackgroundImage(UIImageUtil::imageWithColor(QColor(255, 172, 50)), ui::ControlState::Normal);
    button->setBackgroundImage(UIImageUtil::imageWithColor(QColor(255, 152, 0)),
                               ui::ControlState::Highlighted);
    button->setBackgroundImage(UIImageUtil::imageWithColor(QColor(128, 128, 128)),
                               ui::ControlState::Disabled);
}

void ZVViewStyleConfigurator::configSmallRectBgImgView(ui::ImageView *view, const QString &urlString) {
    // The resources must be registered before the placeholder is looked up by name.
    initAppResources();
    configImgView(view, urlString, ui::imageNamed(QStringLiteral("default_bg_s")));
}

void ZVViewStyleConfigurator::configLargeRectBgImgView(ui::ImageView *view, const QString &urlString) {
    initAppResources();
    configImgView(view, urlString, ui::imageNamed(QStringLiteral("default_bg_l")));
}

void ZVViewStyleConfigurator::configImgView(ui::ImageView *view, const QString &urlString,
                                            const QPixmap &placeholder) {
    if (!view)
        return;
    // Set before the request, so that it cannot undo the fit if the callback runs within setImage.
    view->setContentMode(ui::ContentMode::Center);
    // The load may outlast the view, so the callback holds it weakly.
    QPointer<ui::ImageView> guard(view);
    ImageLoader::shared().setImage(view, QUrl(urlString), placeholder, [guard](const QPixmap &image) {
        // A null picture means none was loaded, and the placeholder stays centred at its own size.
        if (guard && !image.isNull())
            guard->setContentMode(ui::ContentMode::AspectFit);
    });
    view->setBackgroundColor(Qt::transparent);
}
