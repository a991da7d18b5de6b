/*
 * Checks two tests for mobile numbers. The first looks only at the shape, the second also at the
 * carrier prefix, so 15412345678 has the right shape and is still refused by the second.
 */
#include "app/util/ZVInputChecker.h"

#include <gtest/gtest.h>

// The row ending in a line feed catches a pattern whose end anchor also matches before a final
// newline. The full-width and Arabic-Indic rows catch a digit test that accepts Unicode digits.
TEST(ZVInputChecker, PhoneNumberIsOneAndTenAsciiDigits) {
    const struct {
        QString text;
        bool valid;
    } cases[] = {
        {QStringLiteral("13800138000"), true},
        {QStringLiteral("19999999999"), true},
        {QStringLiteral("23800138000"), false},
        {QStringLiteral("1380013800"), false},
        {QStringLiteral("138001380001"), false},
        {QStringLiteral("138-0013-8000"), false},
        {QStringLiteral("138 0013 8000"), false},
        {QStringLiteral("13800138000\n"), false},
        {QStringLiteral("１３８００１３８０００"), false}, // full-width digits
        {QStringLiteral("1٣٨٠٠١٣٨٠٠٠"), false},            // Arabic-Indic digits
        {QString(), false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ZVInputChecker::evaluatePhoneNum(c.text), c.valid) << c.text.toStdString();
}

// Three digits do not always settle the range: 1341 is mobile but 1349 is telecom, so the fourth
// digit counts there.
TEST(ZVInputChecker, ValidatePhoneByCarrierRanges) {
    const struct {
        const char *text;
        bool valid;
    } cases[] = {
        {"13412345678", true},  // mobile
        {"18712345678", true},  // mobile
        {"13312345678", true},  // telecom
        {"13491234567", true},  // telecom 1349
        {"13012345678", true},  // unicom
        {"15412345678", false}, // 154 is in no range
        {"17012345678", false}, {"1341234567", false}, {"１3412345678", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ZVInputChecker::validatePhone(QString::fromUtf8(c.text)), c.valid) << c.text;
}
