# Runs at install time, when the final prefix is known (cmake --install --prefix may change it,
# CPack installs under /usr), and writes the menu entry with the launcher's absolute path.
set(EFIRATOR_LAUNCHER "${CMAKE_INSTALL_PREFIX}/bin/efirator-launch")
set(entry "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${EFIRATOR_APPLICATIONS_DIR}/efirator.desktop")
message(STATUS "Installing: ${entry}")
configure_file("${EFIRATOR_DESKTOP_TEMPLATE}" "${entry}" @ONLY)
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${entry}")
