# Fails when a folder includes a layer it must not reach: the window (app/)
# and the command line (cli/) use the ciphers and hashes only through
# containers/, the developer tools (tools/) never build on the tests, and the
# window's parts (app/editor/, app/batch/, app/lock/) reach neither the main
# window nor each other, only the FormServices interface.
#
#   cmake -DROOT=<source folder> -P cmake/check_layers.cmake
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
check_layer(tools "tests/")
check_layer(app/editor "app/(main_form|batch/batch_part|lock/lock_part)[.]h")
check_layer(app/batch "app/(main_form|editor/editor_part|lock/lock_part)[.]h")
check_layer(app/lock "app/(main_form|editor/editor_part|batch/batch_part)[.]h")

if(violations)
  list(JOIN violations "\n  " text)
  message(FATAL_ERROR "Includes across the layers:\n  ${text}")
endif()
message(STATUS "The layers include only what they may")
