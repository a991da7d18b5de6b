#include "Leftovers.h"

#include "platform/ui/controllers/AlertView.h"

#include <QCoreApplication>
#include <QEvent>

void zorvtest::LeftoversListener::OnTestEnd(const ::testing::TestInfo &) {
    for (ui::AlertBase *alert : ui::AlertBase::visibleAlerts()) {
        alert->setClickedHandler({});
        alert->setDismissHandler({});
        alert->dismissWithClickedButtonIndex(alert->cancelButtonIndex(), false);
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
