# The pinyin initials table is generated at build time from ICU's Han-Latin transliteration:
# a small host tool writes it as a C++ source compiled into zorvcorebase. Only the tool links ICU.
find_package(ICU REQUIRED COMPONENTS uc i18n)

add_executable(zorv-pinyin-table-gen ${CMAKE_CURRENT_LIST_DIR}/PinyinTableGenerator.cc)
target_link_libraries(zorv-pinyin-table-gen PRIVATE ICU::uc ICU::i18n)
zorv_warnings(zorv-pinyin-table-gen)

set(ZORV_PINYIN_TABLE ${CMAKE_BINARY_DIR}/generated/PinyinTable.cpp)
add_custom_command(
  OUTPUT ${ZORV_PINYIN_TABLE}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
  # Sanitizer builds instrument the tool too; ICU keeps caches alive until exit.
  COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0 $<TARGET_FILE:zorv-pinyin-table-gen> ${ZORV_PINYIN_TABLE}
  DEPENDS zorv-pinyin-table-gen
  COMMENT "Generating the pinyin initials table from ICU"
  VERBATIM)
target_sources(zorvcorebase PRIVATE ${ZORV_PINYIN_TABLE})
