/*
 * Checks the string helpers, from number conversion, trimming and encoding to pinyin initials,
 * address parameters and the measuring and drawing of text. Many of the tests run a table of
 * inputs and expected results through one helper and name the failing input. The two conversion
 * tests change the default locale of the whole process and set it to C when done. The drawing test
 * takes its line height from the same function that the size test checks, and reads the painted
 * pixels back through inkOf.
 */
#include "app/util/StringUtil.h"

#include <QFont>
#include <QImage>
#include <QLocale>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

using namespace StringUtil;

// The number 9007199254740993 is 2^53 + 1, which a double cannot hold, so a conversion by way of
// double would end in 2 instead of 3. Whole doubles lose their fraction (12.0 gives "12"), and
// true gives "1".
TEST(StringUtil, StringValueOfTextsAndNumbers) {
    const struct {
        QVariant value;
        QString text;
    } cases[] = {
        {QStringLiteral("abc"), QStringLiteral("abc")},
        {12, QStringLiteral("12")},
        {qlonglong(9007199254740993), QStringLiteral("9007199254740993")},
        {1.5, QStringLiteral("1.5")},
        {12.0, QStringLiteral("12")},
        {1e20, QStringLiteral("1e+20")},
        {true, QStringLiteral("1")},
        {QVariant(), QString()},
    };
    QLocale::setDefault(QLocale(QLocale::German)); // a comma locale must not leak in
    for (const auto &c : cases)
        EXPECT_EQ(stringValue(c.value), c.text) << c.value.typeName();
    // The default locale is shared by the whole process. EXPECT checks carry on after a failure,
    // so this line is reached even when a case above fails.
    QLocale::setDefault(QLocale::c());
    // A null and an empty QString compare equal, so the table cannot tell them apart; this check
    // can.
    EXPECT_TRUE(stringValue(QVariant()).isNull());
}

// Whole numbers come back as qlonglong, and texts with a fraction or an exponent as double, so
// "1e3" is 1000.0 and not 1000. Text that is no finite number gives an invalid QVariant. German
// swaps the roles of comma and point, which would show up in "1.5" and "1,234" if the default
// locale were used.
TEST(StringUtil, NumberValueReadsTheCLocaleOnly) {
    QLocale::setDefault(QLocale(QLocale::German));
    const struct {
        const char *text;
        QVariant number;
    } cases[] = {
        {"12", qlonglong(12)},
        {"-7", qlonglong(-7)},
        {"9223372036854775807", std::numeric_limits<qlonglong>::max()},
        {"1.5", 1.5},
        {" 2.25 ", 2.25},
        {"1e3", 1000.0},
        {"1,234", qlonglong(1234)},
        {"1,5", QVariant()}, // a misplaced grouping comma, never a decimal one
        {"", QVariant()},
        {"abc", QVariant()},
        {"1.5abc", QVariant()},
        {"nan", QVariant()},
        {"inf", QVariant()},
    };
    for (const auto &c : cases) {
        const QVariant got = numberValue(QString::fromUtf8(c.text));
        // Numeric QVariants of different types can compare equal, such as 1000 and 1000.0, so the
        // type needs its own check beside the value.
        EXPECT_EQ(got.typeId(), c.number.typeId()) << c.text;
        EXPECT_EQ(got, c.number) << c.text;
    }
    QLocale::setDefault(QLocale::c());
}

// Blank covers the ideographic space U+3000 and the no-break space U+00A0 besides ASCII white
// space. Trimming a blank text gives a null string, not just an empty one, while spaces inside a
// text stay.
TEST(StringUtil, BlankTestAndTrim) {
    for (const QString &blank :
         {QString(), QString(""), QString(" \t\r\n"), QStringLiteral("\u3000\u00A0")}) {
        EXPECT_TRUE(isWhiteString(blank)) << blank.toStdString();
        EXPECT_FALSE(isNotEmpty(blank));
        EXPECT_TRUE(kqTrim(blank).isNull());
    }
    EXPECT_FALSE(isWhiteString(QStringLiteral(" a ")));
    EXPECT_EQ(kqTrim(QStringLiteral("\n a b \t")), QStringLiteral("a b"));
    // Each line feed turns into one space, the last one too, so the result keeps a trailing space.
    EXPECT_EQ(replaceNewLine(QStringLiteral("a\nb\n")), QStringLiteral("a b "));
}

// Delimiters such as : / ? & = pass unchanged, so a whole address can be encoded in one go. The
// percent sign is itself encoded, "100%#" becoming "100%25%23", so encoding a text twice does not
// give the same result as encoding it once.
TEST(StringUtil, UrlEncodingKeepsQueryDelimiters) {
    const struct {
        QString text, encoded;
    } cases[] = {
        {QStringLiteral("a b"), QStringLiteral("a%20b")},
        {QStringLiteral("100%#"), QStringLiteral("100%25%23")},
        {QStringLiteral("中"), QStringLiteral("%E4%B8%AD")},
        {QStringLiteral("http://h.cn/p.jpg?a=1&b=~_-."), QStringLiteral("http://h.cn/p.jpg?a=1&b=~_-.")},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(urlEncode(c.text), c.encoded);
        EXPECT_EQ(urlDecode(c.encoded), c.text);
    }
    EXPECT_TRUE(urlDecode(QStringLiteral("%FF")).isNull()); // not UTF-8
    // Unlike urlEncode, which turns # into %23, urlValue leaves it as the start of the fragment.
    // Only the space and the Chinese character are escaped.
    EXPECT_EQ(urlValue(QStringLiteral("http://h.cn/a b?q=中#top")).toEncoded(),
              QByteArray("http://h.cn/a%20b?q=%E4%B8%AD#top"));
}

// More than emoji goes: the tab, the accented é and the ellipsis U+2026, which lies just past the
// kept range ending at U+201F, are removed too. Carriage return and line feed stay. A thumb with a
// skin tone is two code points, and both must go.
TEST(StringUtil, ReplaceEmojiKeepsTextAndRemovesTheRest) {
    const struct {
        QString text, kept;
    } cases[] = {
        {QStringLiteral("中文，。！ＡＢ abc 123 ¥\r\n"), QStringLiteral("中文，。！ＡＢ abc 123 ¥\r\n")},
        {QStringLiteral("好😀棒👍🏽"), QStringLiteral("好棒")},
        {QStringLiteral("wait…café"), QStringLiteral("waitcaf")},
        {QStringLiteral("a\tb🇨🇳"), QStringLiteral("ab")},
        {QStringLiteral("x\u200Dy"), QStringLiteral("x\u200Dy")}, // U+2000..U+201F stay
    };
    for (const auto &c : cases)
        EXPECT_EQ(replaceEmojiFor(c.text), c.kept) << c.text.toStdString();
}

// ASCII letters come back in upper case and a digit as itself. Chinese characters give the initial
// of their pinyin, with the rows for U+4E00 and U+9FA5 guarding both ends of the table against an
// index that is off by one. Everything else here, a null text included, falls back to "#".
TEST(StringUtil, FirstLetterFromAsciiAndPinyin) {
    const struct {
        QString text, letter;
    } cases[] = {
        {QString(), QStringLiteral("#")},
        {QStringLiteral("abc"), QStringLiteral("A")},
        {QStringLiteral("Zed"), QStringLiteral("Z")},
        {QStringLiteral("7up"), QStringLiteral("7")},
        {QStringLiteral("一"), QStringLiteral("Y")}, // U+4E00, first in the table
        {QStringLiteral("丁"), QStringLiteral("D")},
        {QStringLiteral("张三"), QStringLiteral("Z")},
        {QStringLiteral("李"), QStringLiteral("L")},
        {QStringLiteral("王"), QStringLiteral("W")},
        {QStringLiteral("陈"), QStringLiteral("C")},
        {QStringLiteral("龥"), QStringLiteral("Y")}, // U+9FA5, last in the table
        {QStringLiteral("é"), QStringLiteral("#")},
        {QStringLiteral("😀"), QStringLiteral("#")},
        {QStringLiteral("ㄅ"), QStringLiteral("#")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(firstLetter(c.text), c.letter) << c.text.toStdString();
}

// By character code "#" would come before the letters, so the comparison has to move it to the
// end. "A" must also sort before "a" by the comparison itself, because std::sort does not keep the
// order of equal elements.
TEST(StringUtil, ContactCompareSortsHashLast) {
    QStringList names{"#", "b", "#", "A", "a"};
    // std::sort needs a strict order: equal names must give false both ways, which the test for
    // below zero ensures as long as equal texts compare as 0.
    std::sort(names.begin(), names.end(),
              [](const QString &l, const QString &r) { return contactCompare(l, r) < 0; });
    EXPECT_EQ(names, (QStringList{"A", "a", "b", "#", "#"}));
    EXPECT_EQ(contactCompare("#", "z"), 1);
    EXPECT_EQ(contactCompare("z", "#"), -1);
    EXPECT_EQ(contactCompare("a", "a"), 0);
}

// Lengths count UTF-16 units. A text longer than n keeps n - 1 units before the dots, so "abcd" at
// 3 gives "ab...". When that cut falls inside a composed character, the whole character is kept:
// in "a😀bc" two units would end between the surrogates, so three stay. The dots come on top of n,
// and with n = 0 they are all that is left.
TEST(StringUtil, CutKeepsComposedCharactersWhole) {
    const struct {
        QString text;
        int n;
        QString cut;
    } cases[] = {
        {QStringLiteral("abc"), 3, QStringLiteral("abc")},
        {QStringLiteral("abcd"), 3, QStringLiteral("ab...")},
        {QStringLiteral("a😀b"), 2, QStringLiteral("a...")},
        {QStringLiteral("a😀bc"), 3, QStringLiteral("a😀...")}, // would split the surrogate pair
        {QStringLiteral("e\u0301xy"), 2, QStringLiteral("e\u0301...")},
        {QStringLiteral("ab"), 0, QStringLiteral("...")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(cutStringWithLength(c.text, c.n), c.cut) << c.text.toStdString() << " " << c.n;
}

// In the first row "x=a=b" keeps only the part after the last equals sign, "flag" is dropped for
// having none, "=v" is stored under an empty key, and the part before the question mark becomes
// "baseurl". In the second, everything after "url=" is one value, so its own "?a=1" is not split,
// and neither the title nor a baseurl is stored. Addresses without a question mark or a scheme
// give nullopt, not an empty map.
TEST(StringUtil, ParamsFromAddresses) {
    using Params = QMap<QString, QString>;
    const struct {
        QString text;
        std::optional<Params> params;
    } cases[] = {
        {QStringLiteral("zorv://room?id=3&x=a=b&flag&=v"),
         Params{{"id", "3"}, {"x", "b"}, {"", "v"}, {"baseurl", "zorv://room"}}},
        {QStringLiteral("zorv://web?title=t&url=http://h/p?a=1"), Params{{"url", "http://h/p?a=1"}}},
        {QStringLiteral("url=zorv://x"), std::nullopt},
        {QStringLiteral("zorv://room"), std::nullopt},
        {QStringLiteral("room?id=3"), std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(paramsFromString(c.text), c.params) << c.text.toStdString();
}

TEST(StringUtil, HashesCodesAndSmallChecks) {
    EXPECT_EQ(MD5(QString()), QStringLiteral("d41d8cd98f00b204e9800998ecf8427e"));
    EXPECT_EQ(md5Encrypt(QStringLiteral("中")), MD5(QStringLiteral("中")));

    EXPECT_EQ(toBase64String(QStringLiteral("hello")), QStringLiteral("aGVsbG8="));
    EXPECT_EQ(base64StringToOriginString(QStringLiteral("aGVsbG8=")), QStringLiteral("hello"));
    // Both directions handle ASCII only and answer null otherwise: 中 is not encoded by way of its
    // UTF-8 bytes, and a decoded byte of 0x80 or above is refused like a bad base64 character.
    EXPECT_TRUE(toBase64String(QStringLiteral("中")).isNull());
    EXPECT_TRUE(base64StringToOriginString(QStringLiteral("a!b=")).isNull());
    EXPECT_TRUE(base64StringToOriginString(QStringLiteral("gA==")).isNull()); // decodes to 0x80

    for (const char *email : {"a.b_c%d+e-f@x-y.example.com", "A@b.io"})
        EXPECT_TRUE(isEmail(email)) << email;
    // In turn: no dot in the domain, a space, an ending of six letters, a digit in the ending, and
    // nothing before the @.
    for (const char *email : {"a@b", "a b@x.com", "a@x.comcom", "a@x.c0m", "@x.com"})
        EXPECT_FALSE(isEmail(email)) << email;

    EXPECT_TRUE(isValidPhone(QStringLiteral("12345678901")));
    EXPECT_FALSE(isValidPhone(QStringLiteral("1234567890")));
    EXPECT_EQ(stringByCapitalizeFirstLetter(QStringLiteral("hello world")), QStringLiteral("Hello world"));

    const QString random = randomStringWithLength(64);
    EXPECT_EQ(random.size(), 64);
    // isLetterOrNumber accepts letters of every script, so the bound at 0x80 is what limits the
    // result to ASCII.
    EXPECT_TRUE(std::all_of(random.begin(), random.end(),
                            [](QChar c) { return c.unicode() < 0x80 && c.isLetterOrNumber(); }));
    EXPECT_NE(uuid(), uuid());
    // The first size goes to the currency sign and the second to the amount. The amount is
    // escaped, since a raw "<9>" would be read as a tag in the rich text.
    EXPECT_EQ(rmbAttributedStringWithSmallFontSize(QStringLiteral("<9>"), 12, 20),
              QStringLiteral(
                  "<span style=\"font-size:12px\">￥</span><span style=\"font-size:20px\">&lt;9&gt;</span>"));
}

TEST(StringUtil, TextSizes) {
    QFont font;
    font.setPixelSize(16);
    EXPECT_EQ(lg_sizeWithFont(QString(), font), QSizeF(0, 0));
    const QSizeF one = lg_sizeWithFont(QStringLiteral("弹幕颜色:"), font);
    EXPECT_GT(one.width(), 0);
    EXPECT_GT(one.height(), 0);

    const QString longText = QStringLiteral("弹幕颜色弹幕颜色弹幕颜色 averyveryverylongwordwithoutbreaks");
    // Without a box the text stays on one line, so two copies are about twice as wide as one. The
    // factor 1.9 leaves room for small differences in spacing.
    EXPECT_GT(lg_sizeWithFont(QStringLiteral("弹幕颜色:弹幕颜色:"), font).width(), 1.9 * one.width());
    // Only the lines that fit the height are laid out, the first one always.
    const QSizeF line = lg_sizeWithFont(longText, font, QSizeF(60, 1), Qt::ElideRight);
    EXPECT_DOUBLE_EQ(line.height(), one.height());
    // A box of one and a half lines holds one whole line, so the height is that of one line and
    // not of the box.
    EXPECT_DOUBLE_EQ(lg_sizeWithFont(longText, font, QSizeF(60, line.height() * 1.5)).height(),
                     line.height());
    const QSizeF wrapped = lg_sizeWithFont(longText, font, QSizeF(60, 1000));
    EXPECT_LE(wrapped.width(), 60);
    // If glyphs are about as wide as the 16 pixel font size, three fit in 60 pixels, so the twelve
    // Chinese characters alone take about four lines. An unbroken long word would have failed the
    // width check above.
    EXPECT_GE(wrapped.height(), 4 * line.height()); // the long word is broken too
}

namespace {

// The bounding box of the painted pixels (empty when nothing was painted) and whether all of
// them are white.
struct Ink {
    QRect box;
    bool allWhite = true;
};

// pixelColor gives colours with the alpha divided out again, so the half-transparent edge pixels
// of white text still read as 255. If nothing was painted, the box stays empty and allWhite stays
// true.
Ink inkOf(const QImage &image) {
    Ink ink;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (pixel.alpha() == 0)
                continue;
            // Uniting a null QRect with another gives the other one, so the first painted pixel
            // starts the box without a special case.
            ink.box |= QRect(x, y, 1, 1);
            ink.allWhite = ink.allWhite && pixel.red() == 255 && pixel.green() == 255 && pixel.blue() == 255;
        }
    }
    return ink;
}

} // namespace

TEST(StringUtil, DrawingStaysInItsBox) {
    QFont font;
    font.setPixelSize(16);
    const QString longText = QStringLiteral("弹幕颜色弹幕颜色弹幕颜色弹幕颜色");
    const qreal lineHeight = lg_sizeWithFont(longText, font).height();

    QImage canvas(200, 200, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    {
        // The inner block ends the painter, and with it the painting, before inkOf reads the
        // image.
        QPainter painter(&canvas);
        // No pen is set here. A new painter draws in black, so the white pixels expected below
        // show that the function chooses its colour itself.
        lg_drawAtPoint(QStringLiteral("Hi"), painter, QPointF(20, 30), font);
    }
    Ink ink = inkOf(canvas);
    EXPECT_TRUE(ink.allWhite);
    EXPECT_TRUE(QRectF(20, 30, 40, lineHeight).contains(ink.box)) << ink.box.x() << "," << ink.box.y();

    canvas.fill(Qt::transparent);
    // The text needs several lines at this width, but a second line would end at twice the line
    // height, below the box.
    const QRectF box(10, 10, 60, lineHeight * 1.5);
    {
        QPainter painter(&canvas);
        // The black pen makes the ink differ from the white of lg_drawAtPoint, which the check for
        // non-white pixels relies on.
        painter.setPen(Qt::black);
        lg_drawInRect(longText, painter, box, font);
    }
    ink = inkOf(canvas);
    EXPECT_FALSE(ink.box.isEmpty());
    EXPECT_FALSE(ink.allWhite);
    EXPECT_TRUE(box.contains(ink.box)); // the line that does not fit is not drawn
}
