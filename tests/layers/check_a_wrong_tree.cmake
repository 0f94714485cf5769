# Builds a tree of three folders in which each kind of wrong include stands
# once, runs the layer check on it and expects each named with its file and line.
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${WORK_DIR})
file(WRITE ${WORK_DIR}/cmake/Layers.cmake [=[
include(${CMAKE_CURRENT_LIST_DIR}/Declarations.cmake)
qelvo_layer(low PUBLIC low.h)
qelvo_layer(middle USES low PUBLIC middle.h)
qelvo_layer(high USES middle)
qelvo_layer(apart)
qelvo_test_folder(tests/middle REACHES middle)
]=])
# The declarations of the real file, without its folders.
file(STRINGS ${QELVO_SOURCE_DIR}/cmake/Layers.cmake real_lines)
set(declarations "")
set(in_macro FALSE)
foreach(line IN LISTS real_lines)
  if(line MATCHES "^macro\\(")
    set(in_macro TRUE)
  endif()
  if(in_macro)
    string(APPEND declarations "${line}\n")
  endif()
  if(line MATCHES "^endmacro\\(")
    set(in_macro FALSE)
  endif()
endforeach()
file(WRITE ${WORK_DIR}/cmake/Declarations.cmake "${declarations}")
file(COPY ${QELVO_SOURCE_DIR}/cmake/CheckLayers.cmake DESTINATION ${WORK_DIR}/cmake)
file(WRITE ${WORK_DIR}/low/low.h "#pragma once\n")
file(WRITE ${WORK_DIR}/low/low_inside.h "#pragma once\n")
file(WRITE ${WORK_DIR}/middle/middle.h "#pragma once\n#include \"low/low.h\"\n")
file(WRITE ${WORK_DIR}/middle/middle.cpp "#include \"middle/middle.h\"\n#include \"low/low_inside.h\"\n")
file(WRITE ${WORK_DIR}/low/low.cpp "#include \"low/low.h\"\n\n#include \"middle/middle.h\"\n")
file(WRITE ${WORK_DIR}/high/high.cpp "#include \"low/low.h\"\n#include \"apart/apart.h\"\n#include \"tests/middle/helper.h\"\n")
file(WRITE ${WORK_DIR}/apart/apart.h "#pragma once\n")
file(WRITE ${WORK_DIR}/stray/stray.cpp "\n")
file(WRITE ${WORK_DIR}/tests/middle/helper.h "#pragma once\n#include \"low/low_inside.h\"\n#include \"middle/middle.h\"\n")
execute_process(COMMAND ${CMAKE_COMMAND} -DQELVO_SOURCE_DIR=${WORK_DIR} -P ${WORK_DIR}/cmake/CheckLayers.cmake
                RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
set(expected
  "low/low.cpp:3: includes middle/middle.h, but low does not use middle"
  "middle/middle.cpp:2: includes low/low_inside.h, which low keeps to itself"
  "high/high.cpp:2: includes apart/apart.h, but high does not use apart"
  "high/high.cpp:3: includes the test code tests/middle/helper.h"
  "stray/stray.cpp: its folder stray is not declared in cmake/Layers.cmake"
  "tests/middle/helper.h:2: includes low/low_inside.h, which low keeps to itself and its own tests"
  "6 include(s) against the layers")
foreach(line IN LISTS expected)
  string(FIND "${output}" "${line}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "The check did not say \"${line}\". It said:\n${output}")
  endif()
endforeach()
if(status EQUAL 0)
  message(FATAL_ERROR "The check passed a tree with wrong includes:\n${output}")
endif()
string(REGEX MATCHALL "[a-z/._]+:[0-9]+: includes" named "${output}")
list(LENGTH named count)
if(NOT count EQUAL 5)
  message(FATAL_ERROR "The check named ${count} includes, not 5 (the allowed ones too?):\n${output}")
endif()
