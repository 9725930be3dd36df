# Install layout and the Debian package. The player reads its inputs from its working directory,
# so the menu entry starts it through a launcher that runs it in the user's own folder.
include(GNUInstallDirs)
find_package(Python3 REQUIRED COMPONENTS Interpreter)

set(EFIRATOR_DATA_DIR ${CMAKE_INSTALL_DATADIR}/efirator)
install(FILES data/стили.txt data/star.ico data/star_loud.ico data/efirator.ico
        DESTINATION ${EFIRATOR_DATA_DIR})

# The launcher finds the player and its shipped files relative to itself, so an installed tree
# may be moved (cmake --install --prefix, dpkg-deb -x) and still work. It sits next to the player,
# whose destination app/ gives as bin.
file(RELATIVE_PATH EFIRATOR_DATA_FROM_BIN ${CMAKE_INSTALL_PREFIX}/bin
     ${CMAKE_INSTALL_PREFIX}/${EFIRATOR_DATA_DIR})
configure_file(packaging/efirator-launch.in packaging/efirator-launch @ONLY)
install(PROGRAMS ${CMAKE_CURRENT_BINARY_DIR}/packaging/efirator-launch DESTINATION bin)

# The menu entry names the launcher by its absolute path, which is known only at install time.
install(CODE "set(EFIRATOR_DESKTOP_TEMPLATE \"${PROJECT_SOURCE_DIR}/packaging/efirator.desktop.in\")
set(EFIRATOR_APPLICATIONS_DIR \"${CMAKE_INSTALL_DATADIR}/applications\")")
install(SCRIPT packaging/install-desktop-entry.cmake)

# Icon themes take PNG, not ICO: the window icon is converted at build time.
set(EFIRATOR_ICON_PNG ${CMAKE_CURRENT_BINARY_DIR}/packaging/efirator.png)
add_custom_command(OUTPUT ${EFIRATOR_ICON_PNG}
                   COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/packaging/ico-to-png
                           ${PROJECT_SOURCE_DIR}/data/efirator.ico ${EFIRATOR_ICON_PNG}
                   DEPENDS packaging/ico-to-png data/efirator.ico
                   COMMENT "Converting the window icon to PNG")
add_custom_target(efirator_icon_png ALL DEPENDS ${EFIRATOR_ICON_PNG})
install(FILES ${EFIRATOR_ICON_PNG} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/16x16/apps)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME efirator)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Efirator developers <efirator@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "small desktop internet-radio player")
set(CPACK_PACKAGE_DESCRIPTION "One window holds a list of music genres. A double-click on a genre
lists its stations from the station directory; a double-click on a station
plays it. The genre list is a text file in the user's own folder.")
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# dpkg-shlibdeps finds the linked libraries; Qt's window-system plugins are loaded at run time.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
# HTTPS streams are verified against the system's certificate store.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "ca-certificates")
include(CPack)
