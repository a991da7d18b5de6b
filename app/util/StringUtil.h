#pragma once

#include <QMap>
#include <QSizeF>
#include <QString>
#include <QUrl>
#include <QVariant>

#include <optional>

class QFont;
class QJsonValue;
class QPainter;
class QPointF;
class QRectF;
class QRegularExpression;

// Text conveniences shared by records, view models and screens. "None" for a text result is a
// null QString. Numbers are read and written in the C locale: the texts come from the service,
// never from the user's locale.
namespace StringUtil {

// The text of a value that may be a text or a number (a JSON field that the service sends
// either way). Numbers in the C locale, booleans as "1"/"0"; anything else gives none.
QString stringValue(const QString &text);
QString stringValue(const QVariant &value);
QString stringValue(const QJsonValue &value);

// The number written in the text (decimal style, C locale): a qlonglong when the text is a
// whole number that fits, otherwise a double; an invalid QVariant when the text is no number.
QVariant numberValue(const QString &text);

// True when nothing is left after trimming white space and line breaks at both ends.
bool isWhiteString(const QString &text);
bool isNotEmpty(const QString &text);

// Percent-encodes the text (UTF-8) for a URL query. The query's own delimiters ("&", "=",
// "?", "/") stay as they are, so this is for whole addresses, never for one parameter value.
QString urlEncode(const QString &text);
// Percent-encoding removed; none when the decoded bytes are not UTF-8.
QString urlDecode(const QString &text);
// A URL from the text after escaping what may not stand in a URL (reserved characters and
// existing escapes are kept).
QUrl urlValue(const QString &text);

// Size of the text on one line in the font, in points (logical pixels).
QSizeF lg_sizeWithFont(const QString &text, const QFont &font);
// Size of the text wrapped at word boundaries within the given size.
QSizeF lg_sizeWithFont(const QString &text, const QFont &font, const QSizeF &constrainedToSize);
// The line-break mode is accepted for the callers' sake and not used.
QSizeF lg_sizeWithFont(const QString &text, const QFont &font, const QSizeF &constrainedToSize,
                       Qt::TextElideMode lineBreakMode);
// Draws the text wrapped in the rectangle in the painter's pen colour.
void lg_drawInRect(const QString &text, QPainter &painter, const QRectF &rect, const QFont &font);
// Draws the text on one line, white, with its top-left corner at the point.
void lg_drawAtPoint(const QString &text, QPainter &painter, const QPointF &point, const QFont &font);

// The pattern of one character outside the set the program keeps in user-visible texts
// (emoji and other pictographs, accented Latin letters, most symbols).
const QRegularExpression &notKeptCharacterPattern();
// The text with every character outside the kept set removed.
QString replaceEmojiFor(const QString &text);

// n characters drawn uniformly from a-z, A-Z and 0-9 (from the system's random source).
QString randomStringWithLength(int n);
// MD5 of the UTF-8 bytes as 32 lower-case hex digits (two names, one result).
QString MD5(const QString &text);
QString md5Encrypt(const QString &text);
// Trimmed of white space and line breaks at both ends; none when nothing is left.
QString kqTrim(const QString &text);
QString replaceNewLine(const QString &text);
bool isEmail(const QString &text);
// The text itself when it has at most n characters, else its first n - 1 characters (widened
// to whole composed characters) followed by "...". n below 1 counts as 1.
QString cutStringWithLength(const QString &text, int n);
// "#" for an empty text; an ASCII first character as is (letters upper-cased); the upper-case
// pinyin initial of a CJK ideograph U+4E00..U+9FA5; "#" for anything else.
QString firstLetter(const QString &text);
// Ordering for name lists: "#" sorts after everything, the rest by plain UTF-16 comparison.
// Negative, 0 or positive like a three-way comparison.
int contactCompare(const QString &text, const QString &other);
QString stringByCapitalizeFirstLetter(const QString &text);
QString uuid();
bool isValidPhone(const QString &text);
// Base64 of the text's ASCII bytes, and back; none when the text (or the decoded text) is
// not ASCII, or not valid Base64.
QString toBase64String(const QString &text);
QString base64StringToOriginString(const QString &text);
// Rich text (HTML, the text escaped): "￥" in the small size, then the text in the big size,
// both in pixels of the system font.
QString rmbAttributedStringWithSmallFontSize(const QString &text, int smallFontSize, int bigFontSize);
// The parameters of an address ("scheme://...?a=1&b=2" gives a, b and "baseurl"; an address
// with "url=" gives only "url", everything after it). None without "://" or "?".
std::optional<QMap<QString, QString>> paramsFromString(const QString &text);

} // namespace StringUtil
