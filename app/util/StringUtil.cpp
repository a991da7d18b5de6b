/*
 * Turns service values into text and numbers, escapes and parses addresses, measures and draws
 * wrapped text, and cleans, cuts, encodes and orders texts. Apart from two regular expressions
 * built once as function statics, nothing is kept between calls. Measuring and drawing both go
 * through WrappedText, so a text drawn in a box covers the size measured for that box. JSON values
 * pass through QVariant to one shared number formatting, and firstLetter takes its CJK initials
 * from PinyinTable.
 */
#include "app/util/StringUtil.h"

#include "app/util/PinyinTable.h"

#include <QCryptographicHash>
#include <QFont>
#include <QJsonValue>
#include <QLocale>
#include <QPainter>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <QUuid>

#include <algorithm>
#include <cmath>

namespace StringUtil {

namespace {

// Infinities and NaN skip the integer branch, and the 1e15 limit keeps the cast to qint64 in
// range.
QString formatDouble(double value) {
    // Whole numbers read as integers ("12", not "12.0" or "1.2e+01"), as the service writes them.
    if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 1e15)
        return QString::number(qint64(value));
    // The shortest digits that read back as the same double: 0.1 gives "0.1", not seventeen
    // digits.
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

// The text wrapped at word boundaries (within a word when one does not fit) inside a box, the
// way a text container of that size lays it out: lines below the box are left out, but the
// first line always is laid out.
class WrappedText {
public:
    WrappedText(const QString &text, const QFont &font, const QSizeF &box)
        : m_layout(lineSeparated(text), font) {
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        m_layout.setTextOption(option);
        qreal width = 0;
        qreal height = 0;
        m_layout.beginLayout();
        for (QTextLine line = m_layout.createLine(); line.isValid(); line = m_layout.createLine()) {
            line.setLineWidth(box.width());
            line.setPosition({0, height}); // a line that does not fit lies below the clip
            if (height > 0 && height + line.height() > box.height())
                break;
            height += line.height();
            width = std::max(width, line.naturalTextWidth());
        }
        m_layout.endLayout();
        // The reported width is that of the widest kept line, capped at the box, while the clip
        // spans the full box width and ends under the last kept line.
        m_size = {std::min(width, box.width()), height};
        m_clip = {box.width(), height};
    }

    QSizeF size() const { return m_size; }
    void draw(QPainter &painter, const QPointF &topLeft) const {
        painter.save();
        // The line that ended the loop is still part of the layout, so without this clip it would
        // be painted under the kept ones. Intersecting preserves a clip the caller has already
        // set.
        painter.setClipRect(QRectF(topLeft, m_clip), Qt::IntersectClip);
        m_layout.draw(&painter, topLeft);
        painter.restore();
    }

private:
    static QString lineSeparated(QString text) {
        // QTextLayout starts a new line at U+2028, not at "\n", so line breaks must be converted
        // before the layout sees the text.
        return text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    }

    QTextLayout m_layout;
    QSizeF m_size;
    QSizeF m_clip;
};

// So large that, in practice, only line breaks in the text itself start a new line.
constexpr QSizeF kUnbounded(1e7, 1e7);

bool isAscii(const QString &text) {
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; });
}

} // namespace

QString stringValue(const QString &text) {
    return text;
}

QString stringValue(const QVariant &value) {
    switch (value.typeId()) {
    case QMetaType::QString:
        return value.toString();
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
        return QString::number(value.toLongLong());
    // Kept apart from the signed types because values above the qlonglong maximum would not
    // survive toLongLong().
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
        return QString::number(value.toULongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return formatDouble(value.toDouble());
    default:
        return {};
    }
}

QString stringValue(const QJsonValue &value) {
    // JSON null, arrays and objects become variants that the switch above does not list, so they
    // give a null text.
    return stringValue(value.toVariant());
}

QVariant numberValue(const QString &text) {
    const QLocale c = QLocale::c();
    bool ok = false;
    // Whole numbers are tried first because a double cannot hold every integer above 2^53. "12"
    // gives a qlonglong, "12.5" and "9223372036854775808" (one too many for 64 bits) fall through
    // to the double.
    const qlonglong whole = c.toLongLong(text, &ok);
    if (ok)
        return whole;
    const double real = c.toDouble(text, &ok);
    if (ok && std::isfinite(real))
        return real;
    return {};
}

bool isWhiteString(const QString &text) {
    return text.trimmed().isEmpty();
}

bool isNotEmpty(const QString &text) {
    return !isWhiteString(text);
}

QString urlEncode(const QString &text) {
    // Unreserved characters are never encoded; these are the rest of a query's allowed set.
    return QString::fromLatin1(QUrl::toPercentEncoding(text, QByteArrayLiteral("!$&'()*+,/:;=?@")));
}

QString urlDecode(const QString &text) {
    const QByteArray bytes = QByteArray::fromPercentEncoding(text.toUtf8());
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The decoder returns a lazy result that is converted on assignment to QString, so hasError()
    // means something only after this line. Stateless makes a sequence cut short at the end, such
    // as "%E4%BD", count as an error.
    QString decoded = decoder(bytes);
    if (decoder.hasError())
        return {};
    return decoded;
}

// Because "%" is kept, "%20" stays "%20" here, whereas urlEncode turns it into "%2520".
QUrl urlValue(const QString &text) {
    // Escapes only what may not stand in a URL; reserved characters and "%" stay.
    return QUrl::fromEncoded(QUrl::toPercentEncoding(text, QByteArrayLiteral("!*'();:@&=+$,/?#[]%")));
}

QSizeF lg_sizeWithFont(const QString &text, const QFont &font) {
    // Laid out rather than measured with the font's metrics, so that a fallback font (CJK
    // text in a Latin font) counts with its own line height.
    return lg_sizeWithFont(text, font, kUnbounded);
}

QSizeF lg_sizeWithFont(const QString &text, const QFont &font, const QSizeF &constrainedToSize) {
    // An empty text takes no room at all, not the height of one line.
    if (text.isEmpty())
        return {0, 0};
    WrappedText wrapped(text, font, constrainedToSize);
    return wrapped.size();
}

QSizeF lg_sizeWithFont(const QString &text, const QFont &font, const QSizeF &constrainedToSize,
                       Qt::TextElideMode) {
    return lg_sizeWithFont(text, font, constrainedToSize);
}

void lg_drawInRect(const QString &text, QPainter &painter, const QRectF &rect, const QFont &font) {
    if (!text.isEmpty())
        WrappedText(text, font, rect.size()).draw(painter, rect.topLeft());
}

void lg_drawAtPoint(const QString &text, QPainter &painter, const QPointF &point, const QFont &font) {
    if (text.isEmpty())
        return;
    // The saved state keeps the white pen from leaking into the caller's later drawing.
    painter.save();
    painter.setPen(Qt::white);
    WrappedText(text, font, kUnbounded).draw(painter, point);
    painter.restore();
}

const QRegularExpression &notKeptCharacterPattern() {
    static const QRegularExpression pattern(
        QStringLiteral("[^\\x{0020}-\\x{007E}\\x{00A0}-\\x{00BE}\\x{2E80}-\\x{A4CF}\\x{F900}-\\x{FAFF}"
                       "\\x{FE30}-\\x{FE4F}\\x{FF00}-\\x{FFEF}\\x{0080}-\\x{009F}\\x{2000}-\\x{201F}\\r\\n]"),
        QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

QString replaceEmojiFor(const QString &text) {
    QString kept = text;
    // Matching goes by code point, so an emoji stored as a surrogate pair is removed whole and no
    // half pair stays behind.
    kept.remove(notKeptCharacterPattern());
    return kept;
}

QString randomStringWithLength(int n) {
    static constexpr char kAlphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QString result;
    result.reserve(std::max(n, 0));
    // sizeof counts the closing NUL, hence the minus 1: bounded(62) gives 0 to 61, one index per
    // letter or digit. With n at 0 or below the loop does not run and the text is empty.
    for (int i = 0; i < n; ++i)
        result += QLatin1Char(kAlphabet[QRandomGenerator::system()->bounded(int(sizeof kAlphabet - 1))]);
    return result;
}

QString MD5(const QString &text) {
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
}

QString md5Encrypt(const QString &text) {
    return MD5(text);
}

QString kqTrim(const QString &text) {
    QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? QString() : trimmed;
}

QString replaceNewLine(const QString &text) {
    QString replaced = text;
    return replaced.replace(QLatin1Char('\n'), QLatin1Char(' '));
}

bool isEmail(const QString &text) {
    // Anchored so that the whole text must be an address, not just contain one. The last label
    // must have two to four letters.
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(
        QStringLiteral("[A-Z0-9a-z\\._%+-]+@([A-Za-z0-9-]+\\.)+[A-Za-z]{2,4}")));
    return pattern.match(text).hasMatch();
}

QString cutStringWithLength(const QString &text, int n) {
    n = std::max(n, 1);
    if (text.size() <= n)
        return text;
    qsizetype end = n - 1;
    // The cut may not split a composed character. With n = 3 and "a", an emoji of two units, then
    // "bc", the cut at 2 falls inside the emoji and moves on to 3, so the emoji is kept whole
    // before the dots.
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    graphemes.setPosition(end);
    if (!graphemes.isAtBoundary())
        end = graphemes.toNextBoundary();
    return text.left(end) + QStringLiteral("...");
}

QString firstLetter(const QString &text) {
    if (text.isEmpty())
        return QStringLiteral("#");
    // Only the first UTF-16 unit is looked at; a surrogate lies outside the pinyin table and so
    // ends up as "#".
    const char16_t first = text.front().unicode();
    if (first < 0x80)
        return QString(QChar(first)).toUpper();
    const char initial = PinyinTable::initialOf(first);
    return initial == '#' ? QStringLiteral("#") : QString(QLatin1Char(initial)).toUpper();
}

int contactCompare(const QString &text, const QString &other) {
    const QLatin1StringView hash("#");
    if (text == hash)
        return 1;
    if (other == hash)
        return -1;
    // Only the sign of compare() is meaningful, so it is reduced to -1, 0 or 1.
    const int order = QString::compare(text, other, Qt::CaseSensitive);
    return (order > 0) - (order < 0);
}

QString stringByCapitalizeFirstLetter(const QString &text) {
    if (text.isEmpty())
        return text;
    // A character beyond U+FFFF takes two units; both are joined before the case mapping and
    // skipped together afterwards. A lone surrogate is handled as a single unit.
    const char32_t first = text.at(0).isHighSurrogate() && text.size() > 1
                               ? QChar::surrogateToUcs4(text.at(0), text.at(1))
                               : char32_t(text.at(0).unicode());
    const qsizetype units = QChar::requiresSurrogates(first) ? 2 : 1;
    const char32_t title = QChar::toTitleCase(first);
    return QString::fromUcs4(&title, 1) + text.mid(units);
}

QString uuid() {
    // 36 characters: upper-case hex digits in five groups joined by hyphens.
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

bool isValidPhone(const QString &text) {
    return text.size() == 11;
}

QString toBase64String(const QString &text) {
    if (!isAscii(text))
        return {};
    return QString::fromLatin1(text.toLatin1().toBase64());
}

QString base64StringToOriginString(const QString &text) {
    if (!isAscii(text))
        return {};
    const auto decoded =
        QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return {};
    // Latin-1 maps each byte to one character, so the ASCII test below sees every decoded byte:
    // "w6k=" decodes to C3 A9 and gives none.
    const QString origin = QString::fromLatin1(*decoded);
    return isAscii(origin) ? origin : QString();
}

// The three values go into one arg() call, which fills all places at once; with chained calls a
// "%1" inside the text could itself be replaced.
QString rmbAttributedStringWithSmallFontSize(const QString &text, int smallFontSize, int bigFontSize) {
    return QStringLiteral("<span style=\"font-size:%1px\">￥</span><span style=\"font-size:%2px\">%3</span>")
        .arg(QString::number(smallFontSize), QString::number(bigFontSize), text.toHtmlEscaped());
}

std::optional<QMap<QString, QString>> paramsFromString(const QString &text) {
    if (!text.contains(QLatin1String("://")))
        return std::nullopt;
    const qsizetype url = text.indexOf(QLatin1String("url="));
    if (url == 0)
        return std::nullopt;
    if (url > 0)
        return QMap<QString, QString>{{QStringLiteral("url"), text.mid(url + 4)}};
    const qsizetype lastQuestion = text.lastIndexOf(QLatin1Char('?'));
    if (lastQuestion < 0)
        return std::nullopt;
    QMap<QString, QString> params;
    const QStringList pieces = text.mid(lastQuestion + 1).split(QLatin1Char('&'));
    for (const QString &piece : pieces) {
        // A piece without "=" is skipped, "a=" gives an empty value, and a repeated name keeps its
        // last value.
        const QStringList parts = piece.split(QLatin1Char('='));
        if (parts.size() >= 2)
            params.insert(parts.first(), parts.last());
    }
    // Inserted last, so it replaces a parameter of the same name. It ends at the first "?", while
    // the parameters start after the last one.
    params.insert(QStringLiteral("baseurl"), text.left(text.indexOf(QLatin1Char('?'))));
    return params;
}

} // namespace StringUtil
