#pragma once

#include <QPixmap>
#include <QString>

namespace ui {
class Button;
class ImageView;
} // namespace ui

// The app's common look for buttons and for pictures loaded from the server.
class ZVViewStyleConfigurator {
public:
    // Orange backgrounds: normal RGB (255, 172, 50), pressed (255, 152, 0), disabled 50 % grey.
    static void configBtn(ui::Button *button);
    // The small and large placeholders ("default_bg_s", "default_bg_l") shown centred until the
    // picture arrives; the picture then fits the view.
    static void configSmallRectBgImgView(ui::ImageView *view, const QString &urlString);
    static void configLargeRectBgImgView(ui::ImageView *view, const QString &urlString);

private:
    static void configImgView(ui::ImageView *view, const QString &urlString, const QPixmap &placeholder);
};
