#pragma once

#include "app/ZVBaseViewController.h"

// A titled empty screen standing for one that is not built yet; its object name is the name
// of the screen it stands for, so the screen's own issue can find every place it is opened.
class ZVPlaceholderViewController : public ZVBaseViewController {
    Q_OBJECT
public:
    ZVPlaceholderViewController(const QString &screenName, const QString &title, const QString &subject = {});

    QString subject() const { return m_subject; } // what it would show: an id or an address

protected:
    void viewDidLoad() override;

private:
    QString m_subject;
};
