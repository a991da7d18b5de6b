#include "app/util/ZVInputChecker.h"

#include "app/util/ZVLogging.h"

#include <QLoggingCategory>
#include <QRegularExpression>

// The patterns spell digits as [0-9]: "\d" would also take full-width and other scripts'
// digits, which the SMS service cannot use. They must match the whole text; a plain "$" would
// also accept a trailing line feed.

namespace {

QRegularExpression wholeText(const QString &pattern) {
    return QRegularExpression(QRegularExpression::anchoredPattern(pattern));
}

} // namespace

bool ZVInputChecker::evaluatePhoneNum(const QString &text) {
    static const QRegularExpression phone = wholeText(QStringLiteral("^1[0-9]{10}$"));
    return phone.match(text).hasMatch();
}

bool ZVInputChecker::validatePhone(const QString &text) {
    struct Carrier {
        const char *name;
        QRegularExpression pattern;
    };
    static const Carrier carriers[] = {
        {"China Mobile", wholeText(QStringLiteral("^1(34[0-8]|(3[5-9]|5[017-9]|8[278])[0-9])[0-9]{7}$"))},
        {"China Telecom", wholeText(QStringLiteral("^1((33|53|8[09])[0-9]|349)[0-9]{7}$"))},
        {"China Unicom", wholeText(QStringLiteral("^1(3[0-2]|5[256]|8[56])[0-9]{8}$"))},
        {"Unknow", wholeText(QStringLiteral("^1(3[0-9]|5[0-35-9]|8[025-9])[0-9]{8}$"))},
    };
    for (const Carrier &carrier : carriers) {
        if (carrier.pattern.match(text).hasMatch()) {
            qCDebug(lcApp) << carrier.name;
            return true;
        }
    }
    return false;
}
