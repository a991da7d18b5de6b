function(zorv_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-missing-field-initializers)
  if(ZORV_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# zorv_shared_library(target): one of the program's shared libraries (see CMakeLists.txt).
function(zorv_shared_library target)
  set_target_properties(${target} PROPERTIES DEFINE_SYMBOL ""
    LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
  zorv_warnings(${target})
endfunction()

# zorv_test(NAME dir [LABELS ...]): one GoogleTest executable per test folder; every
# test case becomes its own CTest entry so ctest can run them in parallel.
function(zorv_test name)
  cmake_parse_arguments(ZT "" "TIMEOUT" "LABELS;LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE zorvtestsupport ${ZT_LIBS})
  zorv_warnings(${name})
  if(NOT ZT_TIMEOUT)
    set(ZT_TIMEOUT 120)
  endif()
  set(props TIMEOUT ${ZT_TIMEOUT} ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  if(ZT_LABELS)
    list(APPEND props LABELS "${ZT_LABELS}")
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    DISCOVERY_MODE PRE_TEST
    PROPERTIES ${props})
endfunction()
