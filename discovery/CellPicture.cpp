/*
 * Loads a cell's picture through the shared loader, or cancels the view's pending load when there
 * is no address.
 */
#include "discovery/CellPicture.h"

#include "platform/image/ImageLoader.h"
#include "platform/ui/views/ImageView.h"

#include <QPointer>
#include <QUrl>

void loadCellPicture(ui::ImageView *view, const QString &address, const QPixmap &placeholder,
                     std::function<void(const QPixmap &picture)> arrived) {
    if (!view)
        return;
    if (address.isEmpty()) {
        ImageLoader::shared().cancelImage(view);
        return;
    }
    view->setContentMode(ui::ContentMode::Center);
    // The view may be destroyed before the picture arrives; the guard is then null and the
    // callback is skipped.
    QPointer<ui::ImageView> guard(view);
    ImageLoader::shared().setImage(view, QUrl(address), placeholder,
                                   [guard, arrived = std::move(arrived)](const QPixmap &picture) {
                                       if (guard && arrived)
                                           arrived(picture);
                                   });
}
