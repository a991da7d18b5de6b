// Build-time tool: writes the pinyin initial of every ideograph from U+4E00 to U+9FA5 as a
// compiled-in table, read from ICU's Han-Latin transliteration so that nobody maintains
// 20,902 letters by hand. Running it at build time keeps ICU (and the ~0.3 s it takes to
// transliterate the block) out of the program itself.
//
// The file ends in .cc on purpose: the app library globs *.cpp, and this has its own main().
//
// Usage: zorv-pinyin-table-gen OUTPUT.cpp

#include <unicode/translit.h>
#include <unicode/uclean.h>
#include <unicode/unistr.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

namespace {

constexpr UChar32 kFirst = 0x4E00;
constexpr UChar32 kLast = 0x9FA5;

} // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.cpp\n", argv[0]);
        return 2;
    }
    std::string table;
    {
        UErrorCode status = U_ZERO_ERROR;
        // Latin-ASCII folds the tone marks, so the first letter is always plain a-z.
        std::unique_ptr<icu::Transliterator> toLatin(
            icu::Transliterator::createInstance("Han-Latin; Latin-ASCII", UTRANS_FORWARD, status));
        if (U_FAILURE(status) || !toLatin) {
            std::fprintf(stderr, "ICU has no Han-Latin transliterator: %s\n", u_errorName(status));
            return 1;
        }
        table.reserve(kLast - kFirst + 1);
        for (UChar32 c = kFirst; c <= kLast; ++c) {
            icu::UnicodeString text(c);
            toLatin->transliterate(text);
            const UChar32 first = text.isEmpty() ? 0 : text.char32At(0);
            if (first >= 'A' && first <= 'Z')
                table += char(first - 'A' + 'a');
            else if (first >= 'a' && first <= 'z')
                table += char(first);
            else
                table += '#'; // no Mandarin reading known to ICU
        }
    }
    u_cleanup();

    const std::string output = argv[1];
    const std::string temporary = output + ".tmp";
    {
        std::ofstream out(temporary, std::ios::trunc);
        out << "// Generated at build time from ICU's Han-Latin transliteration. Do not edit.\n"
               "#include \"app/util/PinyinTable.h\"\n\n"
               "const char PinyinTable::kInitials[PinyinTable::kCount + 1] =\n";
        constexpr size_t kPerLine = 100;
        for (size_t i = 0; i < table.size(); i += kPerLine)
            out << "    \"" << table.substr(i, kPerLine) << "\"\n";
        out << ";\n";
        if (!out) {
            std::fprintf(stderr, "cannot write %s\n", temporary.c_str());
            return 1;
        }
    }
    // Written aside and renamed, so an interrupted build never leaves half a table behind.
    if (std::rename(temporary.c_str(), output.c_str()) != 0) {
        std::perror("rename");
        return 1;
    }
    return 0;
}
