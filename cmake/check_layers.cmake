# Fails when a folder includes a layer it must not reach: the window (app/)
# and the command line (cli/) use the ciphers and hashes only through
# containers/, and no containers header they include brings them in; each
# room of containers/ includes only the rooms below it; the developer tools
# (tools/) never build on the tests, and the window's parts (app/editor/,
# app/batch/, app/lock/, app/dialogs/) reach neither the frame nor each
# other, only what they share in app/common/ (and the dialogs).
#
#   cmake -DROOT=<source folder> -P cmake/check_layers.cmake
cmake_minimum_required(VERSION 3.25)
if(NOT ROOT)
  message(FATAL_ERROR "ROOT is not set")
endif()

set(violations "")
# check_layer(FOLDER PATTERN): every #include in FOLDER whose path matches
# PATTERN is a violation.
macro(check_layer folder pattern)
  file(GLOB_RECURSE sources "${ROOT}/${folder}/*.h" "${ROOT}/${folder}/*.cpp")
  foreach(source IN LISTS sources)
    file(STRINGS "${source}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<](${pattern})")
    foreach(line IN LISTS lines)
      file(RELATIVE_PATH name "${ROOT}" "${source}")
      string(STRIP "${line}" line)
      list(APPEND violations "${name}: ${line}")
    endforeach()
  endforeach()
endmacro()

check_layer(app "cipher/|hash/")
check_layer(cli "cipher/|hash/")

# The rooms of containers/, lowest first (see containers/CMakeLists.txt).
set(rooms core verdict passwords format files batch session)
set(above "${rooms}")
foreach(room IN LISTS rooms)
  list(POP_FRONT above)
  if(above)
    list(JOIN above "|" names)
    check_layer(containers/${room} "containers/(${names})/")
  endif()
endforeach()
# Every file of containers/ lives in a room, so that the order covers it.
file(GLOB loose "${ROOT}/containers/*.h" "${ROOT}/containers/*.cpp")
foreach(source IN LISTS loose)
  file(RELATIVE_PATH name "${ROOT}" "${source}")
  list(APPEND violations "${name}: outside the rooms of containers/")
endforeach()
file(GLOB entries LIST_DIRECTORIES true "${ROOT}/containers/*")
foreach(entry IN LISTS entries)
  get_filename_component(room "${entry}" NAME)
  if(IS_DIRECTORY "${entry}" AND NOT room IN_LIST rooms)
    list(APPEND violations "containers/${room}/: a room missing from the order")
  endif()
endforeach()

# The containers headers that `folder` includes, and the ones those include in
# turn, must not bring in the ciphers or hashes.
macro(check_reached folder)
  file(GLOB_RECURSE sources "${ROOT}/${folder}/*.h" "${ROOT}/${folder}/*.cpp")
  set(queue "")
  foreach(source IN LISTS sources)
    file(STRINGS "${source}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"containers/")
    foreach(line IN LISTS lines)
      string(REGEX REPLACE ".*\"(containers/[^\"]+)\".*" "\\1" header "${line}")
      list(APPEND queue "${header}")
    endforeach()
  endforeach()
  set(reached "")
  while(queue)
    list(POP_FRONT queue header)
    if(header IN_LIST reached OR NOT EXISTS "${ROOT}/${header}")
      continue()
    endif()
    list(APPEND reached "${header}")
    file(STRINGS "${ROOT}/${header}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"(containers|cipher|hash)/")
    foreach(line IN LISTS lines)
      string(REGEX REPLACE ".*\"([^\"]+)\".*" "\\1" included "${line}")
      if(included MATCHES "^containers/")
        list(APPEND queue "${included}")
      else()
        list(APPEND violations "${folder}/ reaches ${included} through ${header}")
      endif()
    endforeach()
  endwhile()
endmacro()

check_reached(app)
check_reached(cli)
check_layer(tools "tests/")
# The window's parts and what they share stand below the frame (the headers
# directly in app/) and beside each other: a part includes its own folder,
# common/ and dialogs/; dialogs/ includes common/; common/ only itself.
set(frame "app/[^/\"]+[.]h")
check_layer(app/editor "${frame}|app/(batch|lock)/")
check_layer(app/batch "${frame}|app/(editor|lock)/")
check_layer(app/lock "${frame}|app/(editor|batch)/")
check_layer(app/dialogs "${frame}|app/(editor|batch|lock)/")
check_layer(app/common "${frame}|app/(editor|batch|lock|dialogs)/")

if(violations)
  list(JOIN violations "\n  " text)
  message(FATAL_ERROR "Includes across the layers:\n  ${text}")
endif()
message(STATUS "The layers include only what they may")

# Threads are started and joined in one place, containers/core/executor.*:
# nowhere else in containers/, cli/ or app/ is a thread started, a work run
# off the caller's thread by the standard library, or a thread let go.
set(thread_starts "")
file(GLOB_RECURSE sources "${ROOT}/containers/*.h" "${ROOT}/containers/*.cpp"
     "${ROOT}/cli/*.h" "${ROOT}/cli/*.cpp" "${ROOT}/app/*.h" "${ROOT}/app/*.cpp")
list(FILTER sources EXCLUDE REGEX "/containers/core/executor[.](h|cpp)$")
foreach(source IN LISTS sources)
  file(STRINGS "${source}" lines
       REGEX "std::(thread|jthread|async)([^_a-zA-Z0-9]|$)|[.]detach[(]|pthread_create")
  foreach(line IN LISTS lines)
    file(RELATIVE_PATH name "${ROOT}" "${source}")
    string(STRIP "${line}" line)
    list(APPEND thread_starts "${name}: ${line}")
  endforeach()
endforeach()
if(thread_starts)
  list(JOIN thread_starts "\n  " text)
  message(FATAL_ERROR "Threads started outside containers/core/executor:\n  ${text}")
endif()
message(STATUS "Threads start only in the executor")
