# Makes the Debian package of a build folder and unpacks it as dpkg installs
# it, for the package tests:
#
#   cmake -DCPACK=CPACK -DCONFIG=BUILD/CPackConfig.cmake -DDPKG_DEB=DPKG_DEB -DFOLDER=DIR -P make_package_root.cmake
#
# leaves the package as DIR/qelvo.deb and its files under DIR/root.
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${FOLDER})
execute_process(COMMAND ${CPACK} --config ${CONFIG} -B ${FOLDER} RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "cpack could not make the package")
endif()
file(GLOB packages ${FOLDER}/*.deb)
list(LENGTH packages count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "cpack made ${count} packages in ${FOLDER}, not one")
endif()
file(RENAME ${packages} ${FOLDER}/qelvo.deb)
execute_process(COMMAND ${DPKG_DEB} -x ${FOLDER}/qelvo.deb ${FOLDER}/root RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "dpkg-deb could not unpack ${FOLDER}/qelvo.deb")
endif()
