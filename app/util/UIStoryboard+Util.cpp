/*
 * Keeps one process-wide table from a storyboard and class name to a factory, filled by
 * registration and read when a screen is wanted.
 */
#include "app/util/UIStoryboard+Util.h"

#include "app/util/ZVLogging.h"

#include <QHash>
#include <QLoggingCategory>

namespace UIStoryboardUtil {

namespace {
QHash<QString, Factory> &registry() {
    // Built on first use, so a registration made during another file's static initialisation still
    // finds it ready.
    static QHash<QString, Factory> r;
    return r;
}
QString keyOf(const QString &storyboard, const QString &className) {
    return storyboard + QLatin1Char('/') + className;
}
} // namespace

void registerViewController(const QString &storyboard, const QString &className, Factory make) {
    // Registering the same pair again replaces the earlier factory.
    registry().insert(keyOf(storyboard, className), std::move(make));
}

bool isRegistered(const QString &storyboard, const QString &className) {
    return registry().contains(keyOf(storyboard, className));
}

ui::ViewController *instantiateViewControllerFrom(const QString &storyboard, const QString &className) {
    // An unknown key yields an empty std::function, so a missing entry and an empty factory both
    // end in the warning.
    const Factory make = registry().value(keyOf(storyboard, className));
    if (!make) {
        qCWarning(lcApp) << "no screen" << className << "in" << storyboard;
        return nullptr;
    }
    return make();
}

} // namespace UIStoryboardUtil
