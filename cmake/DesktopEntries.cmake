# The desktop entries: the program's, and tonavex-edit's two for photo
# managers' lists of applications (beside the photo, and in place). Those two
# are hidden from menus and rank below viewers, so that installing never makes
# them an image type's default opener.
include(GNUInstallDirs)
install(FILES
  ${PROJECT_SOURCE_DIR}/resources/io.github.tonavex.Tonavex.desktop
  ${PROJECT_SOURCE_DIR}/resources/tonavex-edit.desktop
  ${PROJECT_SOURCE_DIR}/resources/tonavex-edit-in-place.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT desktop)

# Lists of applications come from the desktop database, refreshed here when
# installing into a live tree. A staged install (DESTDIR, or CPack's staging
# folder) leaves it alone: the package manager's trigger refreshes it on the
# target system, and the package must not carry a database of its own.
set(desktop_entries_dir ${CMAKE_INSTALL_DATADIR}/applications)
install(CODE "
  cmake_path(APPEND CMAKE_INSTALL_PREFIX \"${desktop_entries_dir}\" OUTPUT_VARIABLE entries)
  find_program(update_desktop_database update-desktop-database)
  if(\"\$ENV{DESTDIR}\" STREQUAL \"\" AND NOT entries MATCHES \"/_CPack_Packages/\" AND update_desktop_database)
    message(STATUS \"Refreshing the desktop database: \${entries}\")
    execute_process(COMMAND \${update_desktop_database} -q \${entries})
  endif()" COMPONENT desktop)
