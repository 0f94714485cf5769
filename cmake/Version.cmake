# The version of project() in the top CMakeLists.txt, for the programs: a target
# that links qelvo_version includes "qelvo_version.h", which defines
# QELVO_VERSION, the text "MAJOR.MINOR.PATCH".
configure_file(${CMAKE_CURRENT_LIST_DIR}/qelvo_version.h.in ${PROJECT_BINARY_DIR}/version/qelvo_version.h @ONLY)
add_library(qelvo_version INTERFACE)
qelvo_target_defaults(qelvo_version)
target_include_directories(qelvo_version INTERFACE ${PROJECT_BINARY_DIR}/version)
