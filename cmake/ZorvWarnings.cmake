function(zorv_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-missing-field-initializers)
  if(ZORV_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# zorv_shared_library(target): one of the program's shared libraries (see CMakeLists.txt).
# Its calls to its own functions are bound as it is linked (-Bsymbolic-functions, as Qt's own
# libraries are): the loader then looks up only the names it takes from other libraries, which
# is most of a start's linking time otherwise.
function(zorv_shared_library target)
  set_target_properties(${target} PROPERTIES DEFINE_SYMBOL ""
    LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
  target_link_options(${target} PRIVATE LINKER:-Bsymbolic-functions)
  zorv_warnings(${target})
endfunction()

# CI builds (and the fuzz build) compile the program's libraries as unity files too: a batch of
# sources parses the Qt headers once, which is most of what each file costs on its own. Developers'
# builds keep one object per file, so a change rebuilds only that file. A file whose private names
# repeat another file's of the same library is compiled on its own (ZORV_UNITY_APART, paths from the
# top folder).
set(ZORV_UNITY_APART
  discovery/HotSmallStyleCollectionCell.cpp
  discovery/ZVCategoryController.cpp
  discovery/ZVEventContentViewController.cpp
  discovery/ZVGameDetailController.cpp
  discovery/ZVHotActViewController.cpp
  discovery/ZVHotLivingViewController.cpp
  interaction/gift/ZVPanelCollectionViewCell.cpp
  interaction/reward/ZVWatchingRewardView.cpp
  platform/media/MediaSession.cpp
  platform/ui/views/Snapshot.cpp
  room/ZVLivingRoomViewController.cpp
  sandbox/DiscoveryRoutes.cpp
  sandbox/ShareRoutes.cpp
  sandbox/StoreRoutes.cpp
  sandbox/StreamAddressRoutes.cpp
  usercentre/AnchorThirdCell.cpp
  usercentre/ProfileHeadView.cpp
  usercentre/ZVLoginFormViewController.cpp
  usercentre/ZVUserDescViewController.cpp
  usercentre/ZVUserInfoController.cpp)
function(zorv_library_unity)
  if(NOT ZORV_CI_PROFILE AND NOT ZORV_FUZZ)
    return()
  endif()
  set(apart ${ZORV_UNITY_APART})
  list(TRANSFORM apart PREPEND ${CMAKE_SOURCE_DIR}/)
  set_source_files_properties(${apart} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  set_target_properties(${ARGN} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 24)
endfunction()

# zorv_ci_unoptimised(target): the CI build compiles the code around the program (test programs,
# their support library, benchmarks, examples) without optimisation, a third less time for each of
# their files. The program's libraries keep the release flags, so the tests still run the
# optimised code that ships; CI runs no benchmark, it only keeps them building (run benchmarks
# from a build without CI set).
function(zorv_ci_unoptimised target)
  if(ZORV_CI_PROFILE)
    target_compile_options(${target} PRIVATE -O0)
  endif()
endfunction()

# CI builds compile each test program as one file that includes all of its sources (CMake's unity
# build): most of a test file's compile time is spent on the Qt and GoogleTest headers, which are
# then parsed once per program instead of once per file. Programs whose files declare the same
# name in their anonymous namespaces are left out. A fixture from an anonymous namespace that a
# test derives from is fine in a file of its own but warned about in a unity file.
set(ZORV_TESTS_APART test_anchor test_router)
function(zorv_test_unity name)
  zorv_ci_unoptimised(${name})
  if(ZORV_CI_PROFILE AND NOT name IN_LIST ZORV_TESTS_APART)
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 16)
    target_compile_options(${name} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
  endif()
endfunction()

# CI builds compile the test support library as unity files too.
function(zorv_test_support target)
  zorv_warnings(${target})
  zorv_ci_unoptimised(${target})
  if(ZORV_CI_PROFILE)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 16)
  endif()
endfunction()

# zorv_test(NAME [EACH_TEST_ALONE] [TIMEOUT seconds] [LABELS ...] [LIBS ...]): one GoogleTest
# program per test folder. ctest runs each program whole, in one process, as a person running it
# does: a test that leaves state behind (a singleton, a cache, a timer) then fails the tests after
# it here, rather than only outside ctest. Programs run in parallel with one another.
# EACH_TEST_ALONE runs each test in a process of its own instead, for a program whose tests do
# not yet hold when run together.
function(zorv_test name)
  cmake_parse_arguments(ZT "EACH_TEST_ALONE" "TIMEOUT" "LABELS;LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE zorvtestsupport ${ZT_LIBS})
  zorv_warnings(${name})
  zorv_test_unity(${name})
  set(props ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  if(ZT_LABELS)
    list(APPEND props LABELS "${ZT_LABELS}")
  endif()
  if(ZT_EACH_TEST_ALONE)
    if(NOT ZT_TIMEOUT)
      set(ZT_TIMEOUT 120)
    endif()
    include(GoogleTest)
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 DISCOVERY_MODE PRE_TEST
      PROPERTIES TIMEOUT ${ZT_TIMEOUT} ${props})
    return()
  endif()
  if(NOT ZT_TIMEOUT)
    set(ZT_TIMEOUT 600)
  endif()
  add_test(NAME ${name} COMMAND ${name} --gtest_brief=1)
  set_tests_properties(${name} PROPERTIES TIMEOUT ${ZT_TIMEOUT} ${props})
endfunction()

# zorv_type_check_only([DIRECTORIES dir...] [TARGETS target...]): the targets (those of the folders
# too) are compiled as far as the compiler checks them (-fsyntax-only: each file parsed, type-checked
# and its templates instantiated, with its warnings) but make no code and link nothing. The fuzz
# build in CI does this with what the gcc build makes and runs anyway (ZORV_FUZZ_CHECK_REST), so
# that every file still goes through both compilers at a fraction of a sanitizer build's cost.
function(zorv_type_check_only)
  cmake_parse_arguments(ZC "" "" "DIRECTORIES;TARGETS" ${ARGN})
  set(targets)
  set(dirs)
  foreach(dir IN LISTS ZC_DIRECTORIES)
    list(APPEND dirs ${CMAKE_SOURCE_DIR}/${dir})
  endforeach()
  while(dirs)
    list(POP_FRONT dirs dir)
    get_property(dir_targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    list(APPEND targets ${dir_targets})
    list(APPEND dirs ${subdirs})
  endwhile()
  foreach(target IN LISTS targets ZC_TARGETS)
    if(NOT TARGET ${target})
      continue()
    endif()
    get_target_property(type ${target} TYPE)
    if(type MATCHES "^(EXECUTABLE|SHARED_LIBRARY|STATIC_LIBRARY|MODULE_LIBRARY)$")
      target_compile_options(${target} PRIVATE -fsyntax-only)
      # Each check leaves an empty object (ZorvTypeCheck.cmake), and the link step runs nothing
      # (there is no code to link) but leaves an empty file as its output.
      get_target_property(launcher ${target} CXX_COMPILER_LAUNCHER)
      if(NOT launcher)
        set(launcher)
      endif()
      set_target_properties(${target} PROPERTIES
        CXX_COMPILER_LAUNCHER "${CMAKE_COMMAND};-P;${CMAKE_SOURCE_DIR}/cmake/ZorvTypeCheck.cmake;--;${launcher}"
        RULE_LAUNCH_LINK "${CMAKE_COMMAND} -P ${CMAKE_SOURCE_DIR}/cmake/ZorvTypeCheck.cmake --link --")
    endif()
  endforeach()
endfunction()
