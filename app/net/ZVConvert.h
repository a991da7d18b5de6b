#pragma once

#include <QJsonValue>
#include <QString>

#include <optional>

// Text <-> number readings shared by the record builders and the envelope. Server data is
// never locale-formatted, so everything here uses the C locale whatever the user's is.
namespace ZVConvert {

// A present but empty text (never null): "absent" is a null QString, "empty" is this.
const QString &emptyText();
// `text` itself, or emptyText() when `text` came back null from a Qt call.
QString presentText(const QString &text);

// Strict readings: the whole text (surrounding blanks allowed) must be a decimal number.
std::optional<qint64> strictInteger(const QString &text);
std::optional<double> strictDouble(const QString &text);

// Lenient readings in the manner of the phone's text-to-number accessors: leading blanks,
// an optional sign, then digits up to the first other character; no digits read as 0.
// Integers saturate instead of wrapping.
qint64 leadingInteger(const QString &text);
double leadingDouble(const QString &text);
// True for "Y", "y", "T", "t" or a digit 1-9 after optional blanks, sign and zeros.
bool leadingBool(const QString &text);

// A JSON value read as a number (numbers, booleans, numeric texts); nothing for other kinds.
std::optional<qint64> jsonInteger(const QJsonValue &value, bool lenientText);
std::optional<double> jsonDouble(const QJsonValue &value, bool lenientText);
// A JSON number or boolean as decimal text (integers without ".0", booleans as 1/0).
std::optional<QString> jsonNumberText(const QJsonValue &value);
// A record's id, which the service writes as text or as a number: the text, or the number as
// decimal text; nothing for any other value.
std::optional<QString> jsonIdText(const QJsonValue &value);
// Truth of a JSON value: booleans, non-zero numbers, texts by leadingBool.
bool jsonTruth(const QJsonValue &value);

QString numberText(qint64 n);
QString numberText(quint64 n);
QString numberText(double d);

} // namespace ZVConvert
