#pragma once

#include "app/ZVNavigationController.h"

// The stack of a form the login sheet opens (phone login, registration, the agreement). It fills
// the screen as the tab screens do, its bar under the status strip, also over a live room, whose
// video hides the strip for as long as it is shown: while the form is up the strip is back.
class ZVLoginFormNavigationController : public ZVNavigationController {
    Q_OBJECT
public:
    explicit ZVLoginFormNavigationController(ui::ViewController *root, QObject *parent = nullptr);
    ~ZVLoginFormNavigationController() override;

protected:
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

private:
    void giveStripBack();
    bool m_stripShownForForm = false; // the strip was hidden by choice when the form came, and shown for it
};
