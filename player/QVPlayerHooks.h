#pragma once

#include <QRectF>

#include <functional>
#include <memory>

class QVPlayerControlView;
class QWidget;

namespace ui {
class ViewController;
} // namespace ui

// The chat bar over the full-screen player (the landscape chat keyboard). The overlay lays it
// out, lends it its play and barrage buttons and hears from it through the overlay's
// chatKeyBoard... operations; the keyboard's module makes it.
class QVPlayerChatBar {
public:
    virtual ~QVPlayerChatBar() = default;
    virtual QWidget *view() const = 0;
    // The bar alone, and the bar with the phrase picker under it.
    virtual qreal toolBarHeight() const = 0;
    virtual qreal keyBoardHeight() const = 0;
    virtual void resetFrame(const QRectF &frame) = 0;
    virtual void layoutIfNeeded() = 0;
    virtual void setBtnLeft(QWidget *button) = 0;
    virtual void setBtnRight(QWidget *button) = 0;
    // The phrase picker or the on-screen keyboard is up.
    virtual bool isShowPanel() const = 0;
    virtual void keyboardDown() = 0;
};

// Where the player meets the screens above it: the gift panels, the share sheet, the login
// panel, the room's presenter and the chat bar. Each is installed by its own module at
// start-up; without them the player plays on, and its buttons for them open nothing.
struct QVPlayerHooks {
    // The chat bar of the full-screen patterns, made once with the overlay that hosts it.
    std::function<std::unique_ptr<QVPlayerChatBar>(QVPlayerControlView *overlay)> makeChatBar;

    // The portrait gift panel (full-screen portrait) and the landscape one, shown over the room
    // and given back; the landscape panel calls portraitThenRecharge before it opens the
    // recharge screen, which is a portrait screen. dismissGiftView closes either.
    std::function<QWidget *()> showPortraitGiftView;
    std::function<QWidget *(std::function<void()> portraitThenRecharge)> showLandscapeGiftView;
    std::function<void(QWidget *panel)> dismissGiftView;

    // The room's share sheet (ZVSocalView) in the player's orientation; closed runs when it
    // goes. dismissShareSheet closes it; dismissLandscapeShareSheet only the landscape one.
    std::function<void(bool landscape, std::function<void()> closed)> showShareSheet;
    std::function<void()> dismissShareSheet;
    std::function<void()> dismissLandscapeShareSheet;

    // The login panel over a screen, and closing the one presented there.
    std::function<void(ui::ViewController *screen)> showLoginPanel;
    std::function<void(ui::ViewController *screen)> dismissLoginPanel;

    // The room's presenter places the room under a view (a panel over the root screen then
    // covers it); it brings the room back by itself.
    std::function<void(QWidget *view)> transferRoomToView;

    static QVPlayerHooks &shared() {
        static QVPlayerHooks hooks;
        return hooks;
    }
};
