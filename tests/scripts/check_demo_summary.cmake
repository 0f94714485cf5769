# The demo's summary follows what the headless run did: the folder installed
# into, a second destination too, and after ESC that nothing was installed,
# with no start hint.
cmake_minimum_required(VERSION 3.25)
# The demo works in build/demo beside its script: a copy of the script in a
# tree of the test's own, with the sample and the host's script it reads.
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR}/scripts)
file(COPY ${QELVO_SOURCE_DIR}/scripts/demo.sh DESTINATION ${WORK_DIR}/scripts)
foreach(folder sample host)
  file(CREATE_LINK ${QELVO_SOURCE_DIR}/${folder} ${WORK_DIR}/${folder} SYMBOLIC)
endforeach()
set(drive_c ${WORK_DIR}/build/demo/drive_c)

# Runs the demo with the keys given, then checks that its output says each of
# the SAYS texts and none of the NEVER texts.
function(check_demo keys)
  cmake_parse_arguments(PARSE_ARGV 1 _check "" "" "SAYS;NEVER")
  execute_process(COMMAND ${CMAKE_COMMAND} -E env CI=true "PC_KEYS=${keys}" bash ${WORK_DIR}/scripts/demo.sh ${BUILD_DIR}
                  INPUT_FILE /dev/null RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "the demo with ${keys} ended with ${status}:\n${output}")
  endif()
  foreach(text IN LISTS _check_SAYS)
    string(FIND "${output}" "${text}" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "the demo with ${keys} did not say \"${text}\". It said:\n${output}")
    endif()
  endforeach()
  foreach(text IN LISTS _check_NEVER)
    string(FIND "${output}" "${text}" at)
    if(NOT at EQUAL -1)
      message(FATAL_ERROR "the demo with ${keys} said \"${text}\". It said:\n${output}")
    endif()
  endforeach()
endfunction()

check_demo("{Enter}{Enter}{Enter}{Enter}{Esc}"
  SAYS "== Installed into C:\\DRUMO, the folder ${drive_c}/DRUMO:\n"
       "== QELVO.MSG: the operator's old copy (sample/host) against the merged one:"
       "cd ${drive_c}/DRUMO && ./BBS\n")
check_demo("{Enter}{Enter}{Home}C:\\NEWHOST{Enter}{Esc}"
  SAYS "== Installed into C:\\NEWHOST, the folder ${drive_c}/NEWHOST:\n"
       "== C:\\NEWHOST had no QELVO.MSG of an operator to merge"
       "would now run BBS in C:\\NEWHOST.\n"
       "install_host_programs.sh ${drive_c}/NEWHOST "
  NEVER "DRUMO:\n" "in C:\\DRUMO.\n" "cd ${drive_c}/DRUMO")
foreach(keys "{Esc}" "{Enter}{Enter}{Esc}")
  check_demo("${keys}"
    SAYS "== Nothing was installed: the run was left with ESC before the copy began.\n"
    NEVER "Installed into" "QELVO.MSG:" "would now run BBS" "./BBS")
endforeach()
