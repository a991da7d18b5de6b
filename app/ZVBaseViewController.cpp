/*
 * Gives screens one orientation mask and answers whether they may turn by asking a single
 * process-wide rule afresh each time.
 */
#include "app/ZVBaseViewController.h"

namespace {
std::function<bool()> &autorotationRule() {
    static std::function<bool()> rule;
    return rule;
}
} // namespace

ZVBaseViewController::ZVBaseViewController(QObject *parent) : ui::ViewController(parent) {}

unsigned ZVBaseViewController::supportedInterfaceOrientations() {
    return ui::MaskAllButUpsideDown;
}

bool ZVBaseViewController::shouldAutorotate() {
    return autorotationAllowed();
}

void ZVBaseViewController::setAutorotationRule(std::function<bool()> rule) {
    autorotationRule() = std::move(rule);
}

bool ZVBaseViewController::autorotationAllowed() {
    const std::function<bool()> &rule = autorotationRule();
    // Calling an empty std::function throws, so it is tested first; with none installed the answer
    // is no.
    return rule && rule();
}
