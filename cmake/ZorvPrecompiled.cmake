# Precompiled headers for CI builds (ZORV_CI_PROFILE). Nearly all of a compile here is spent
# parsing the same standard, Qt and GoogleTest headers again for each file; made once per build,
# they cut the compile time of the whole tree by about a third.
#
# Three headers are made: the program's (by zorvplatformbase), the stand-in's (by zorvsandbox,
# which has no widgets) and the tests' (by zorvtestsupport); every other target reuses one of
# them, so each is made once. GCC accepts a reused one only when the flags and macros that matter
# are the ones it was made with (a macro the owner defines for itself alone is enough to refuse
# it: zorv-sandbox has none for that reason); otherwise -Winvalid-pch, which CMake adds, fails
# the build.
#
# Developer builds do not use them: a file that forgets an include still compiles here, so the
# tree must keep building without them.
set(ZORV_PCH_PROGRAM
  <algorithm> <atomic> <cmath> <functional> <memory> <optional> <vector>
  <QApplication> <QByteArray> <QColor> <QCoreApplication> <QDateTime> <QDebug> <QDir> <QFile>
  <QFont> <QFontMetricsF> <QHash> <QImage> <QJsonArray> <QJsonDocument> <QJsonObject>
  <QJsonValue> <QLabel> <QLineEdit> <QList> <QMouseEvent> <QNetworkAccessManager>
  <QNetworkReply> <QObject> <QPainter> <QPainterPath> <QPixmap> <QPointer> <QString>
  <QStringList> <QTimer> <QUrl> <QVariantMap> <QWidget>)
set(ZORV_PCH_SANDBOX ${ZORV_PCH_PROGRAM})
list(REMOVE_ITEM ZORV_PCH_SANDBOX <QApplication> <QLabel> <QLineEdit> <QWidget>)
set(ZORV_PCH_TESTS ${ZORV_PCH_PROGRAM}
  <QElapsedTimer> <QProcess> <QSignalSpy> <QTcpServer> <QTcpSocket> <QTemporaryDir> <QTest>
  <gtest/gtest.h>)

# Qt's test library gives each target its own folders as macros (QT_TESTCASE_BUILDDIR and
# _SOURCEDIR, hints for QFINDTESTDATA, which works without them): the tests' header would be
# refused by every test program but the one that made it, and a clone in another folder would
# miss the compiler cache (depend mode hashes each macro's value).
set_property(TARGET Qt6::Test PROPERTY INTERFACE_COMPILE_DEFINITIONS QT_TESTLIB_LIB)

target_precompile_headers(zorvplatformbase PRIVATE ${ZORV_PCH_PROGRAM})
target_precompile_headers(zorvsandbox PRIVATE ${ZORV_PCH_SANDBOX})
target_precompile_headers(zorvtestsupport PRIVATE ${ZORV_PCH_TESTS})

# zorv_skip_empty_mocs(TARGET): a target whose headers declare no QObject class compiles an
# empty file of moc output, which the header would make a second's work.
function(zorv_skip_empty_mocs target)
  get_target_property(sources ${target} SOURCES)
  get_target_property(source_dir ${target} SOURCE_DIR)
  foreach(source IN LISTS sources)
    if(source MATCHES "\\.h$")
      cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${source_dir})
      file(STRINGS ${source} qobject REGEX "Q_OBJECT|Q_GADGET|Q_NAMESPACE" LIMIT_COUNT 1)
      if(qobject)
        return()
      endif()
    endif()
  endforeach()
  get_target_property(binary_dir ${target} BINARY_DIR)
  set_source_files_properties(${binary_dir}/${target}_autogen/mocs_compilation.cpp
    TARGET_DIRECTORY ${target} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
endfunction()

# zorv_reuse_precompiled(OWNER DIR): every C++ target defined in DIR reuses OWNER's header.
function(zorv_reuse_precompiled owner dir)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(target STREQUAL owner OR target STREQUAL "zorv-pinyin-table-gen"
        OR NOT type MATCHES "^(EXECUTABLE|SHARED_LIBRARY|STATIC_LIBRARY)$")
      continue()
    endif()
    target_precompile_headers(${target} REUSE_FROM ${owner})
    zorv_skip_empty_mocs(${target})
  endforeach()
endfunction()

zorv_reuse_precompiled(zorvplatformbase ${CMAKE_SOURCE_DIR})
zorv_reuse_precompiled(zorvplatformbase ${CMAKE_SOURCE_DIR}/examples)
if(ZORV_BENCH AND benchmark_FOUND)
  zorv_reuse_precompiled(zorvplatformbase ${CMAKE_SOURCE_DIR}/bench)
endif()
file(GLOB test_dirs LIST_DIRECTORIES true ${CMAKE_SOURCE_DIR}/tests/*)
foreach(dir IN LISTS test_dirs)
  if(IS_DIRECTORY ${dir} AND EXISTS ${dir}/CMakeLists.txt)
    zorv_reuse_precompiled(zorvtestsupport ${dir})
  endif()
endforeach()

# The generated table is data: loading the header would cost more than it saves.
set_source_files_properties(${ZORV_PINYIN_TABLE} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
