# The folders of code in the order of their layers, bottom first: each folder
# names the folders it uses (and with them, what those use) and the headers it
# shows to the folders above it. A folder's other headers are its own and its
# tests'. The build gives every library only the headers it may include, and
# the test Layers.IncludesFollowTheDeclaredOrder (cmake/CheckLayers.cmake)
# reads every #include against this list.
#
#   qelvo_layer(FOLDER [USES FOLDER...] [PUBLIC HEADER...])
#   qelvo_test_folder(FOLDER REACHES FOLDER...)   tests, benchmarks or fuzz
#                                                 targets that see those
#                                                 folders' own headers too

macro(qelvo_layer folder)
  cmake_parse_arguments(_layer "" "" "USES;PUBLIC" ${ARGN})
  foreach(_used IN LISTS _layer_USES)
    if(NOT _used IN_LIST QELVO_LAYER_FOLDERS)
      message(FATAL_ERROR "cmake/Layers.cmake: ${folder} uses ${_used}, which is not declared below it")
    endif()
  endforeach()
  list(APPEND QELVO_LAYER_FOLDERS ${folder})
  set(QELVO_LAYER_USES_${folder} ${_layer_USES})
  set(QELVO_LAYER_PUBLIC_${folder} ${_layer_PUBLIC})
endmacro()

macro(qelvo_test_folder folder)
  cmake_parse_arguments(_tests "" "" "REACHES" ${ARGN})
  set(QELVO_TESTS_REACH_${folder} ${_tests_REACHES})
endmacro()

# The command line of the host and the tools (not the installer's): --help,
# --version, wrong options, the hint for a Linux path where DOS paths are read.
qelvo_layer(command_line   PUBLIC command_line.h dos_path_hint.h)
# The one ASCII case mapping and the one visible form of control bytes, for
# everything above them but the module, which shares no code with the
# installer's side.
qelvo_layer(platform/ascii PUBLIC ascii.h visible_text.h)
# What the PC and DOS give the installer.
qelvo_layer(platform/pc    PUBLIC pc.h pc_headless.h cp437.h)
qelvo_layer(platform/dos   USES platform/ascii PUBLIC dos.h host_calls.h)
# The installer's support library, its screen library and the stops that paint.
qelvo_layer(support        USES platform/pc platform/dos
                           PUBLIC copy_bytes.h critical_error_handler.h dates.h dos_file_services.h fatal.h mem.h
                                  path_helpers.h recovery.h spr.h text.h text_scan.h)
qelvo_layer(textui         USES support PUBLIC ansi.h image.h keyboard.h screen.h)
qelvo_layer(stops          USES textui)
# Message files and their merge, then the installer.
qelvo_layer(msgfile        USES support PUBLIC merge.h merge_observer.h merge_report.h scanner.h stream.h)
qelvo_layer(installer      USES msgfile textui)
# The module alone: it knows only the host's interface.
qelvo_layer(module         PUBLIC host.h qelvo.h)
# The host folder's files that the host and its message compiler share.
qelvo_layer(hostfiles      USES platform/ascii PUBLIC host_folder.h mcv_format.h)
qelvo_layer(host           USES module hostfiles command_line)
# The outside programs and the build's own tools, each on what it needs.
qelvo_layer(tools/common   PUBLIC whole_file.h words.h zip_records.h)
qelvo_layer(tools/pkunzip  USES support tools/common command_line)
qelvo_layer(tools/kalmex   USES msgfile hostfiles command_line)
qelvo_layer(tools/mergemsg USES msgfile command_line)
qelvo_layer(tools/mkdist   USES support tools/common command_line)
qelvo_layer(tools/screengen USES platform/ascii platform/pc tools/common command_line)
qelvo_layer(tools/screenview USES textui command_line)

qelvo_test_folder(tests/dos       REACHES platform/dos)
qelvo_test_folder(tests/pc        REACHES platform/pc)
qelvo_test_folder(tests/support   REACHES support)
qelvo_test_folder(tests/stops     REACHES stops)
qelvo_test_folder(tests/textui    REACHES textui)
qelvo_test_folder(tests/msgfile   REACHES msgfile)
qelvo_test_folder(tests/installer REACHES installer)
qelvo_test_folder(tests/module    REACHES module)
qelvo_test_folder(tests/host      REACHES host hostfiles tools/kalmex)
qelvo_test_folder(tests/tools     REACHES tools/pkunzip tools/mkdist tools/screengen tools/kalmex)
qelvo_test_folder(fuzz/dos        REACHES platform/dos)
qelvo_test_folder(fuzz/textui     REACHES textui)
qelvo_test_folder(bench/textui    REACHES platform/pc)
qelvo_test_folder(bench/host      REACHES host hostfiles)
qelvo_test_folder(fuzz/host       REACHES host)
