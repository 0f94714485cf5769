# make clean in a folder with a build folder: the fuzz corpus stays, every
# other build folder goes.
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${WORK_DIR})
file(WRITE ${WORK_DIR}/build/fuzz-corpus/ansi_fuzzer/seed "found after many hours")
file(WRITE ${WORK_DIR}/build/test/CMakeCache.txt "")
file(WRITE ${WORK_DIR}/build/release/bin/program "")
execute_process(COMMAND make --no-print-directory -f ${QELVO_SOURCE_DIR}/Makefile -C ${WORK_DIR} clean
                RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "make clean ended with ${status}:\n${output}")
endif()
if(NOT EXISTS ${WORK_DIR}/build/fuzz-corpus/ansi_fuzzer/seed)
  message(FATAL_ERROR "make clean removed the fuzz corpus")
endif()
if(EXISTS ${WORK_DIR}/build/test OR EXISTS ${WORK_DIR}/build/release)
  message(FATAL_ERROR "make clean left build folders other than the fuzz corpus")
endif()
