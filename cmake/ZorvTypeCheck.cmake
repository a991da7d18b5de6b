# The launchers of type-check-only targets (zorv_type_check_only, ZorvWarnings.cmake):
#   cmake -P ZorvTypeCheck.cmake -- COMPILE_COMMAND...
# runs the compile command (with -fsyntax-only it writes no object), then leaves an empty object
# file in its place, so that ninja counts the step done and the next build does not run it again;
#   cmake -P ZorvTypeCheck.cmake --link -- LINK_COMMAND...
# runs nothing (there is no code to link) and leaves an empty file as the command's output (the
# file after -o, or after an archiver's qc).
set(command)
set(output)
set(started OFF)
set(link OFF)
set(take_output OFF)
math(EXPR last "${CMAKE_ARGC} - 1")
foreach(i RANGE ${last})
  set(arg "${CMAKE_ARGV${i}}")
  if(started)
    list(APPEND command "${arg}")
    if(take_output)
      set(output "${arg}")
    endif()
    if(arg STREQUAL "-o" OR (link AND arg MATCHES "^(qc|cr|rc)$"))
      set(take_output ON)
    else()
      set(take_output OFF)
    endif()
  elseif(arg STREQUAL "--link")
    set(link ON)
  elseif(arg STREQUAL "--")
    set(started ON)
  endif()
endforeach()
if(NOT link)
  execute_process(COMMAND ${command} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    # The compiler has said why.
    message(FATAL_ERROR "type check failed")
  endif()
endif()
if(output)
  file(TOUCH "${output}")
endif()
