/*
 * Converts between texts, JSON values and numbers without depending on the user's locale. The
 * strict readers want the whole text to be a number and return nothing otherwise; the leading
 * readers take what they can from the front and fall back to zero or false. The JSON functions
 * choose between the two by lenientText. Integers are tried before doubles throughout, because a
 * double cannot hold every 64-bit integer.
 */
#include "app/net/ZVConvert.h"

#include <QLocale>

#include <cmath>
#include <limits>

namespace {
// The value when the JSON number is an integer: every 64-bit integer, the smallest included,
// reads back as itself.
std::optional<qint64> exactInteger(const QJsonValue &value) {
    // toInteger() returns its default for a number that is not an integer, so a 0 is ambiguous and
    // is asked for again with another default. For 1.5 the calls give 0 and 1, hence nothing; for
    // a real 0 both give 0.
    const qint64 n = value.toInteger(0);
    if (n != 0 || value.toInteger(1) == 0)
        return n;
    return std::nullopt;
}

bool isBlank(QChar c) {
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f' || c == u'\v';
}

// Position after leading blanks and an optional sign; `negative` tells the sign.
qsizetype skipBlanksAndSign(const QString &text, bool *negative) {
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && isBlank(text.at(i)))
        ++i;
    *negative = false;
    if (i < n && (text.at(i) == u'-' || text.at(i) == u'+')) {
        *negative = text.at(i) == u'-';
        ++i;
    }
    return i;
}
} // namespace

namespace ZVConvert {

const QString &emptyText() {
    // A static, so the returned reference stays valid after the call.
    static const QString empty = QStringLiteral("");
    return empty;
}

QString presentText(const QString &text) {
    return text.isNull() ? emptyText() : text;
}

std::optional<qint64> strictInteger(const QString &text) {
    bool ok = false;
    // Tried first to keep all digits: read as a double, 9007199254740993 would become
    // 9007199254740992.
    const qint64 n = QLocale::c().toLongLong(text.trimmed(), &ok);
    if (ok)
        return n;
    // "1.5" for an integer field: the number is read, then truncated as a scalar would be.
    if (const auto d = strictDouble(text)) {
        // The bound lies just under 2^63, about 9.22e18; converting a double beyond the integer's
        // range is undefined.
        if (std::isfinite(*d) && std::fabs(*d) < 9.2e18)
            return qint64(*d);
    }
    return std::nullopt;
}

std::optional<double> strictDouble(const QString &text) {
    bool ok = false;
    const double d = QLocale::c().toDouble(text.trimmed(), &ok);
    // "inf" and "nan" can parse as numbers, so finiteness is checked as well.
    if (!ok || !std::isfinite(d))
        return std::nullopt;
    return d;
}

qint64 leadingInteger(const QString &text) {
    bool negative = false;
    qsizetype i = skipBlanksAndSign(text, &negative);
    quint64 value = 0;
    bool saturated = false;
    // isDigit() also accepts digits of other scripts, for which the subtraction below would give
    // nonsense.
    for (; i < text.size() && text.at(i).isDigit() && text.at(i).unicode() < 128; ++i) {
        const unsigned digit = unsigned(text.at(i).unicode() - u'0');
        // Tests before multiplying whether value * 10 + digit would pass 2^63. With value
        // 922337203685477580, a digit 8 gives exactly 2^63 and is let through; a 9 lowers the
        // limit to 922337203685477579 and saturates.
        if (value > (quint64(std::numeric_limits<qint64>::max()) + 1 - digit) / 10) {
            saturated = true;
            break;
        }
        value = value * 10 + digit;
    }
    // A value of exactly 2^63 is caught here too: it is the smallest integer when negative and one
    // too many when positive.
    if (saturated || value > quint64(std::numeric_limits<qint64>::max()))
        return negative ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max();
    return negative ? -qint64(value) : qint64(value);
}

double leadingDouble(const QString &text) {
    bool negative = false;
    const qsizetype start = skipBlanksAndSign(text, &negative);
    qsizetype end = start;
    bool seenDot = false;
    bool seenDigit = false;
    while (end < text.size()) {
        const QChar c = text.at(end);
        if (c >= u'0' && c <= u'9') {
            seenDigit = true;
        } else if (c == u'.' && !seenDot) {
            seenDot = true;
        } else if ((c == u'e' || c == u'E') && seenDigit) {
            // The exponent counts only when a digit follows: "2e3x" gives 2000, but "2em" stops
            // before the "e" and gives 2.
            qsizetype j = end + 1;
            if (j < text.size() && (text.at(j) == u'-' || text.at(j) == u'+'))
                ++j;
            if (j < text.size() && text.at(j) >= u'0' && text.at(j) <= u'9') {
                end = j;
                while (end < text.size() && text.at(end) >= u'0' && text.at(end) <= u'9')
                    ++end;
            }
            break;
        } else {
            break;
        }
        ++end;
    }
    if (!seenDigit)
        return 0.0;
    bool ok = false;
    const double d = QLocale::c().toDouble(QStringView(text).mid(start, end - start), &ok);
    // A number too large for a double, such as "1e999", ends here as 0 too.
    if (!ok)
        return 0.0;
    return negative ? -d : d;
}

bool leadingBool(const QString &text) {
    bool negative = false;
    qsizetype i = skipBlanksAndSign(text, &negative);
    // Leading zeros do not decide: "007" is true by its 7, while "0", "000" and "0.5" are false.
    while (i < text.size() && text.at(i) == u'0')
        ++i;
    if (i >= text.size())
        return false;
    const QChar c = text.at(i);
    return c == u'Y' || c == u'y' || c == u'T' || c == u't' || (c >= u'1' && c <= u'9');
}

std::optional<qint64> jsonInteger(const QJsonValue &value, bool lenientText) {
    switch (value.type()) {
    case QJsonValue::Double: {
        if (const auto n = exactInteger(value))
            return n;
        const double d = value.toDouble();
        // The fraction is cut toward zero, so 2.9 gives 2 and -2.9 gives -2.
        if (std::isfinite(d) && std::fabs(d) < 9.2e18)
            return qint64(d);
        return std::nullopt;
    }
    case QJsonValue::Bool:
        return value.toBool() ? 1 : 0;
    case QJsonValue::String:
        // This reading has no failure: "abc" gives 0, where the strict one gives nothing.
        if (lenientText)
            return leadingInteger(value.toString());
        return strictInteger(value.toString());
    default:
        return std::nullopt;
    }
}

std::optional<double> jsonDouble(const QJsonValue &value, bool lenientText) {
    switch (value.type()) {
    case QJsonValue::Double:
        return value.toDouble();
    case QJsonValue::Bool:
        return value.toBool() ? 1.0 : 0.0;
    case QJsonValue::String:
        if (lenientText)
            return leadingDouble(value.toString());
        return strictDouble(value.toString());
    default:
        return std::nullopt;
    }
}

std::optional<QString> jsonNumberText(const QJsonValue &value) {
    if (value.isBool())
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    if (!value.isDouble())
        return std::nullopt;
    if (const auto n = exactInteger(value))
        return numberText(*n);
    return numberText(value.toDouble());
}

bool jsonTruth(const QJsonValue &value) {
    switch (value.type()) {
    case QJsonValue::Bool:
        return value.toBool();
    case QJsonValue::Double:
        return value.toDouble() != 0.0;
    case QJsonValue::String:
        return leadingBool(value.toString());
    // Null, arrays and objects are false, whatever they contain.
    default:
        return false;
    }
}

QString numberText(qint64 n) {
    return QString::number(n);
}
QString numberText(quint64 n) {
    return QString::number(n);
}
QString numberText(double d) {
    // Whole numbers go through the integer form, so 3.0 gives "3" and 1e18 is written out in
    // digits, not with an exponent.
    if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 9.2e18)
        return QString::number(qint64(d));
    return QString::number(d, 'g', QLocale::FloatingPointShortest);
}

std::optional<QString> jsonIdText(const QJsonValue &value) {
    if (value.isString())
        return value.toString();
    // Checked here because jsonNumberText() would also turn true into "1", which is no id.
    if (value.isDouble())
        return jsonNumberText(value);
    return std::nullopt;
}

} // namespace ZVConvert
