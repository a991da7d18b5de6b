#include "usercentre/ZVLoginFormNavigationController.h"

#include "platform/ui/system/Application.h"

ZVLoginFormNavigationController::ZVLoginFormNavigationController(ui::ViewController *root, QObject *parent)
    : ZVNavigationController(root, parent) {
    setModalPresentationStyle(ui::ModalPresentationStyle::Custom);
}

ZVLoginFormNavigationController::~ZVLoginFormNavigationController() {
    giveStripBack();
}

void ZVLoginFormNavigationController::viewWillAppear(bool animated) {
    ui::Application &app = ui::Application::shared();
    // A phone shows no strip in landscape, and the forms only come in portrait.
    if (!m_stripShownForForm && app.isStatusBarHidden() && !ui::isLandscape(app.statusBarOrientation())) {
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
    m_stripShownForForm = false;
    ui::Application::shared().setStatusBarHidden(true);
}
