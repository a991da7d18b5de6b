#include "Leftovers.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/DelayedCalls.h"
#include "platform/foundation/ManualClock.h"
#include "platform/ui/controllers/AlertView.h"
#include "platform/ui/system/Device.h"
#include "platform/ui/system/Window.h"
#include "platform/ui/views/View.h"
#include "room/ZVDraggableManager.h"
#include "room/ZVLivingRoomViewController.h"

#include <QCoreApplication>
#include <QEvent>

#include <optional>

void zorvtest::LeftoversListener::OnTestEnd(const ::testing::TestInfo &) {
    // What the test left waiting on its manual clock (a sheet's or a toast's fade, the keyboard
    // going down, a room sliding out) would otherwise finish at some moment of a later test, whose
    // clock starts over: a window still fading out there takes that test's taps. A clock of the
    // listener's own runs it all to its end now, and the resets below too.
    std::optional<ManualClock> finishing;
    if (!Clock::isManual())
        finishing.emplace();
    for (ui::AlertBase *alert : ui::AlertBase::visibleAlerts()) {
        alert->setClickedHandler({});
        alert->setDismissHandler({});
        alert->dismissWithClickedButtonIndex(alert->cancelButtonIndex(), false);
    }
    // The screens a fresh start shows: no room over them, the phone upright, no input holding
    // the keyboard up.
    if (ZVLivingRoomViewController::currentRoom())
        ZVDraggableManager::manager().quitDraggableTVRoom();
    ui::Device::currentDevice().setOrientation(ui::DeviceOrientation::Portrait);
    ui::endEditing(&ui::Screen::mainScreen());
    if (finishing) {
        // A minute at a time while that ends calls: those that repeat for ever keep the count.
        int unchanged = 0;
        for (int step = 0; step < 30 && unchanged < 2; ++step) {
            const int before = DelayedCalls::pendingCount();
            if (before == 0)
                break;
            finishing->advance(60);
            QCoreApplication::processEvents();
            unchanged = DelayedCalls::pendingCount() < before ? 0 : unchanged + 1;
        }
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The window system's word on the test's own windows is still queued (a window of its own
    // that was shown and is gone hands the activation on): delivered later, it would take the
    // focus from the next test's input in the midst of that test.
    QCoreApplication::processEvents();
}
