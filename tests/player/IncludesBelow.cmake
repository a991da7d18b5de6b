# The player sits under the room, the interaction screens and the user centre: it reaches them
# only through the hooks they install (player/QVPlayerHooks.h), never by including them.
# Run as: cmake -DPLAYER_DIR=<source>/player -P IncludesBelow.cmake
file(GLOB_RECURSE sources ${PLAYER_DIR}/*.h ${PLAYER_DIR}/*.cpp)
set(found)
foreach(source IN LISTS sources)
  file(STRINGS ${source} lines REGEX "^[ \t]*#[ \t]*include[ \t]+\"(room|interaction|usercentre)/")
  foreach(line IN LISTS lines)
    file(RELATIVE_PATH name ${PLAYER_DIR}/.. ${source})
    list(APPEND found "${name}: ${line}")
  endforeach()
endforeach()
if(found)
  list(JOIN found "\n" text)
  message(FATAL_ERROR "player/ includes from above it:\n${text}")
endif()
