#pragma once

#include <QPixmap>
#include <QString>

#include <functional>

namespace ui {
class ImageView;
}

// How the discovery cells load their pictures: the placeholder centred at once, then the picture
// (null when none came) handed to `arrived`, which decides how it is shown. A record without an
// address cancels what the view asked for before, so a reused cell never receives the picture of
// the record it showed earlier.
void loadCellPicture(ui::ImageView *view, const QString &address, const QPixmap &placeholder,
                     std::function<void(const QPixmap &picture)> arrived);
