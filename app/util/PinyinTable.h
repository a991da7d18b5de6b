#pragma once

// The lower-case first letter of the Mandarin reading of each CJK ideograph from U+4E00 to
// U+9FA5, indexed by the code minus U+4E00; '#' for an ideograph without a known reading.
// The table is generated at build time from ICU (see PinyinTable.cmake).
class PinyinTable {
public:
    static constexpr char16_t kFirst = 0x4E00;
    static constexpr char16_t kLast = 0x9FA5;
    static constexpr int kCount = kLast - kFirst + 1; // 20,902

    // '#' outside the table's range.
    static char initialOf(char16_t unit) {
        return unit >= kFirst && unit <= kLast ? kInitials[unit - kFirst] : '#';
    }

private:
    static const char kInitials[kCount + 1];
};
