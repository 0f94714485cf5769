# Stored screen designs (*.screen) turned into cell arrays at build time.
#
#   qelvo_add_screens(target a.screen b.screen ...)
#
# runs tools/screengen on the designs and adds to the target the generated
# source and the header <target>_screens.h, which declares for every design
# `const uint8_t NAME[NAME_size]` with NAME_columns and NAME_rows. The header's
# folder is a public include folder of the target.
function(qelvo_add_screens target)
  set(out_dir ${CMAKE_CURRENT_BINARY_DIR}/${target}_screens)
  set(header ${out_dir}/${target}_screens.h)
  set(source ${out_dir}/${target}_screens.cpp)
  set(designs "")
  foreach(design IN LISTS ARGN)
    get_filename_component(design_path ${design} ABSOLUTE)
    list(APPEND designs ${design_path})
  endforeach()
  file(MAKE_DIRECTORY ${out_dir})
  add_custom_command(
    OUTPUT ${source} ${header}
    COMMAND screengen ${source} ${header} ${designs}
    DEPENDS screengen ${designs}
    COMMENT "Generating the stored screens of ${target}"
    VERBATIM)
  target_sources(${target} PRIVATE ${source} ${header})
  target_include_directories(${target} PUBLIC ${out_dir})
endfunction()

# The installer's stored screens, for the installer and for the tests that
# look at them.
set(QELVO_INSTALLER_SCREENS
  ${PROJECT_SOURCE_DIR}/installer/screens/credits_screen.screen
  ${PROJECT_SOURCE_DIR}/installer/screens/dialog_sheet.screen
  ${PROJECT_SOURCE_DIR}/installer/screens/title_sheet.screen
  ${PROJECT_SOURCE_DIR}/installer/screens/update_choice_panel.screen
  ${PROJECT_SOURCE_DIR}/installer/screens/warning_screen.screen
  ${PROJECT_SOURCE_DIR}/installer/screens/release_notes_frame.screen)
