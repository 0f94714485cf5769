# One place for the settings every target of the project shares: the language
# level, the warnings, and the sanitizers of the test build.

option(QELVO_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(QELVO_FUZZ "Build the libFuzzer targets (clang only)" OFF)

set(QELVO_SANITIZER_FLAGS "")
if(QELVO_SANITIZE)
  list(APPEND QELVO_SANITIZER_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
endif()
if(QELVO_FUZZ)
  list(APPEND QELVO_SANITIZER_FLAGS -fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
endif()

# Every project target goes through this function, so the warnings and the
# sanitizers are the same everywhere.
function(qelvo_target_defaults target)
  target_compile_features(${target} PUBLIC cxx_std_20)
  set_target_properties(${target} PROPERTIES CXX_EXTENSIONS OFF)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wshadow -Wformat=2 -Wno-format-nonliteral)
  if(QELVO_SANITIZER_FLAGS)
    target_compile_options(${target} PRIVATE ${QELVO_SANITIZER_FLAGS})
    target_link_options(${target} PRIVATE ${QELVO_SANITIZER_FLAGS})
  endif()
endfunction()

# A GoogleTest program registered with CTest, one per subsystem.
function(qelvo_add_test name)
  add_executable(${name} ${ARGN})
  qelvo_target_defaults(${name})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE GTest::gtest GTest::gtest_main GTest::gmock)
  # One variable per property: a ";" inside the value would split the list.
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QELVO_SOURCE_DIR=${PROJECT_SOURCE_DIR}"
               ENVIRONMENT_MODIFICATION "QELVO_BINARY_DIR=set:${PROJECT_BINARY_DIR}")
endfunction()

# A libFuzzer program; built only in the fuzz build.
function(qelvo_add_fuzzer name)
  if(NOT QELVO_FUZZ)
    return()
  endif()
  add_executable(${name} ${ARGN})
  qelvo_target_defaults(${name})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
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
