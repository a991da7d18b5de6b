/*
 * Brings a hidden status strip back while the stack is on screen and hides it again when the stack
 * leaves. One flag records that this object made the change, so a strip that was already visible
 * is left alone.
 */
#include "usercentre/ZVLoginFormNavigationController.h"

#include "platform/ui/system/Application.h"

ZVLoginFormNavigationController::ZVLoginFormNavigationController(ui::ViewController *root, QObject *parent)
    : ZVNavigationController(root, parent) {
    setModalPresentationStyle(ui::ModalPresentationStyle::Custom);
}

ZVLoginFormNavigationController::~ZVLoginFormNavigationController() {
    // Covers a stack destroyed without viewWillDisappear; after a normal disappearance the flag is
    // already clear and this does nothing.
    giveStripBack();
}

void ZVLoginFormNavigationController::viewWillAppear(bool animated) {
    ui::Application &app = ui::Application::shared();
    if (!m_stripShownForForm && app.statusBarHiddenChoice() == true) {
        m_stripShownForForm = true;
        app.setStatusBarHidden(false);
    }
    ZVNavigationController::viewWillAppear(animated);
}

void ZVLoginFormNavigationController::viewWillDisappear(bool animated) {
    giveStripBack();
    ZVNavigationController::viewWillDisappear(animated);
}

void ZVLoginFormNavigationController::giveStripBack() {
    if (!m_stripShownForForm)
        return;
    // Cleared first, so a second call returns early.
    m_stripShownForForm = false;
    // Unless whoever hid it has let it go meanwhile (a room that left while the form was up).
    ui::Application &app = ui::Application::shared();
    if (app.statusBarHiddenChoice() == false)
        app.setStatusBarHidden(true);
}
