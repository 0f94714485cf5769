# One place for the settings every target of the project shares: the language
# level, the warnings, and the sanitizers of the test build.

option(QELVO_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(QELVO_FUZZ "Build the libFuzzer targets (clang only)" OFF)
option(QELVO_BUILD_TESTS "Build the tests (they need GoogleTest) and register them with CTest" OFF)
option(QELVO_WARNINGS_AS_ERRORS "Stop the build at any warning (the test build)" OFF)
option(QELVO_PORTABLE_SCANS "Scan message files in plain C++ even where SSE2 is there" OFF)

set(QELVO_SANITIZER_FLAGS "")
if(QELVO_SANITIZE)
  list(APPEND QELVO_SANITIZER_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
endif()
if(QELVO_FUZZ)
  list(APPEND QELVO_SANITIZER_FLAGS -fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
endif()

include(${CMAKE_CURRENT_LIST_DIR}/Layers.cmake)

# The headers of a folder of cmake/Layers.cmake as its libraries show them: in
# the build folder, a tree of links to the folder's public headers, for the
# libraries that use it, and a tree of all its headers, for its own code. Both
# keep the folder's path, so that includes read "platform/dos/dos.h" either way.
function(qelvo_header_trees folder public_tree own_tree)
  set(base ${PROJECT_BINARY_DIR}/headers/${folder})
  set(${public_tree} ${base}/public PARENT_SCOPE)
  set(${own_tree} ${base}/own PARENT_SCOPE)
  get_property(made GLOBAL PROPERTY QELVO_HEADER_TREES_${folder})
  if(made)
    return()
  endif()
  set_property(GLOBAL PROPERTY QELVO_HEADER_TREES_${folder} TRUE)
  file(REMOVE_RECURSE ${base})
  file(MAKE_DIRECTORY ${base}/public/${folder} ${base}/own/${folder})
  file(GLOB headers CONFIGURE_DEPENDS RELATIVE ${PROJECT_SOURCE_DIR}/${folder} ${PROJECT_SOURCE_DIR}/${folder}/*.h)
  foreach(header IN LISTS headers)
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder}/${header} ${base}/own/${folder}/${header} SYMBOLIC)
  endforeach()
  foreach(header IN LISTS QELVO_LAYER_PUBLIC_${folder})
    if(NOT header IN_LIST headers)
      message(FATAL_ERROR "cmake/Layers.cmake: ${folder} shows ${header}, which it does not have")
    endif()
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder}/${header} ${base}/public/${folder}/${header} SYMBOLIC)
  endforeach()
endfunction()

# A target of a folder of cmake/Layers.cmake sees its folder's headers and shows
# the public ones; the libraries it links show theirs. Tests, benchmarks and
# fuzz targets see the whole tree (cmake/CheckLayers.cmake reads what they take).
function(qelvo_header_paths target)
  get_target_property(source_dir ${target} SOURCE_DIR)
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${source_dir})
  get_target_property(type ${target} TYPE)
  if(NOT folder IN_LIST QELVO_LAYER_FOLDERS)
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
    endif()
    return()
  endif()
  qelvo_header_trees(${folder} public_tree own_tree)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE ${public_tree})
  else()
    target_include_directories(${target} PUBLIC ${public_tree} PRIVATE ${own_tree})
  endif()
endfunction()

# A program linked statically, the C and C++ runtimes included, and without
# the sections it never calls: one that maps no shared library has no symbols
# to look up and relocate when it starts. The sanitizers' runtimes are shared
# libraries, so their builds link it as usual.
function(qelvo_link_statically target)
  if(NOT QELVO_SANITIZER_FLAGS)
    target_link_options(${target} PRIVATE -static -Wl,--gc-sections)
  endif()
endfunction()

# Every project target goes through this function, so the warnings, the
# sanitizers and the header paths are the same everywhere.
function(qelvo_target_defaults target)
  qelvo_header_paths(${target})
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    return()
  endif()
  target_compile_features(${target} PUBLIC cxx_std_20)
  set_target_properties(${target} PROPERTIES CXX_EXTENSIONS OFF)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wshadow -Wformat=2 -Wno-format-nonliteral -Wconversion)
  # Product code also says where it mixes signed and unsigned widths; tests,
  # benchmarks and fuzz targets index their tables as they please.
  get_target_property(source_dir ${target} SOURCE_DIR)
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${source_dir})
  if(folder IN_LIST QELVO_LAYER_FOLDERS)
    target_compile_options(${target} PRIVATE -Wsign-conversion)
  else()
    target_compile_options(${target} PRIVATE -Wno-sign-conversion)  # clang's -Wconversion has it
  endif()
  if(QELVO_WARNINGS_AS_ERRORS)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  if(QELVO_SANITIZER_FLAGS)
    target_compile_options(${target} PRIVATE ${QELVO_SANITIZER_FLAGS})
    target_link_options(${target} PRIVATE ${QELVO_SANITIZER_FLAGS})
  endif()
endfunction()

# A GoogleTest program registered with CTest, one per subsystem; more CTest
# properties of its tests may follow PROPERTIES, and TEST_PREFIX tells its
# tests apart from those of another program built of the same files.
#
#   qelvo_add_test(name [TEST_PREFIX prefix] source... [PROPERTIES NAME VALUE...])
function(qelvo_add_test name)
  cmake_parse_arguments(PARSE_ARGV 1 _test "" "TEST_PREFIX" "PROPERTIES")
  add_executable(${name} ${_test_UNPARSED_ARGUMENTS})
  qelvo_target_defaults(${name})
  target_link_libraries(${name} PRIVATE GTest::gtest GTest::gtest_main GTest::gmock)
  # One variable per property: a ";" inside the value would split the list.
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 TEST_PREFIX "${_test_TEST_PREFIX}"
    PROPERTIES ENVIRONMENT "QELVO_SOURCE_DIR=${PROJECT_SOURCE_DIR}"
               ENVIRONMENT_MODIFICATION "QELVO_BINARY_DIR=set:${PROJECT_BINARY_DIR}"
               ${_test_PROPERTIES})
endfunction()

# A libFuzzer program; built only in the fuzz build.
function(qelvo_add_fuzzer name)
  if(NOT QELVO_FUZZ)
    return()
  endif()
  add_executable(${name} ${ARGN})
  qelvo_target_defaults(${name})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
endfunction()

# Adds every sub-folder of the current folder that has a CMakeLists.txt of its own.
function(qelvo_add_child_folders)
  file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child IN LISTS children)
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()
