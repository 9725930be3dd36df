# Install layout and the Debian package. The player reads its inputs from its working directory,
# so the menu entry starts it through a launcher that runs it in the user's own folder.
include(GNUInstallDirs)
find_package(Python3 REQUIRED COMPONENTS Interpreter)

set(EFIRATOR_DATA_DIR ${CMAKE_INSTALL_DATADIR}/efirator)
set(EFIRATOR_APPSTREAM_ID org.efirator.efirator)
set(EFIRATOR_ICON_SIZES 16 32 48 256)
set(EFIRATOR_MAN_PAGES efirator efirator-download efirator-play)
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

# Software centres list the player from its AppStream metainfo.
set(EFIRATOR_DEVELOPER ${CPACK_PACKAGE_VENDOR})
configure_file(packaging/efirator.metainfo.xml.in
               packaging/${EFIRATOR_APPSTREAM_ID}.metainfo.xml @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/packaging/${EFIRATOR_APPSTREAM_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# Icon themes take PNG, not ICO: each size of the program's icon is taken out at build time.
set(icon_pngs)
foreach(size IN LISTS EFIRATOR_ICON_SIZES)
  set(png ${CMAKE_CURRENT_BINARY_DIR}/packaging/icons/${size}x${size}/efirator.png)
  add_custom_command(OUTPUT ${png}
                     COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/packaging/ico-to-png
                             ${PROJECT_SOURCE_DIR}/data/efirator-app.ico ${size} ${png}
                     DEPENDS packaging/ico-to-png data/efirator-app.ico
                     COMMENT "Taking the ${size} px program icon out as PNG")
  install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
  list(APPEND icon_pngs ${png})
endforeach()
add_custom_target(efirator_icon_png ALL DEPENDS ${icon_pngs})

# Manual pages and the changelog are installed compressed, without a time stamp, as Debian
# wants them.
set(gzipped)
foreach(page IN LISTS EFIRATOR_MAN_PAGES)
  set(VERSION ${PROJECT_VERSION})
  configure_file(packaging/man/${page}.1 packaging/man/${page}.1 @ONLY)
  list(APPEND gzipped packaging/man/${page}.1)
endforeach()
configure_file(packaging/changelog.in packaging/changelog @ONLY)
list(APPEND gzipped packaging/changelog)
set(gzipped_outputs)
foreach(file IN LISTS gzipped)
  set(plain ${CMAKE_CURRENT_BINARY_DIR}/${file})
  add_custom_command(OUTPUT ${plain}.gz
                     COMMAND gzip -9nkf ${plain}
                     DEPENDS ${plain}
                     COMMENT "Compressing ${file}")
  list(APPEND gzipped_outputs ${plain}.gz)
endforeach()
add_custom_target(efirator_gzipped_docs ALL DEPENDS ${gzipped_outputs})
foreach(page IN LISTS EFIRATOR_MAN_PAGES)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/packaging/man/${page}.1.gz
          DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()
# The launcher is described in the player's page.
install(CODE "file(CREATE_LINK efirator.1.gz
  \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_MANDIR}/man1/efirator-launch.1.gz\"
  SYMBOLIC)")
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/packaging/changelog.gz packaging/copyright
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

# lintian's one false report on the hardened player, with its reason.
install(FILES packaging/efirator.lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME efirator)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_DESCRIPTION "One window holds a list of music genres. A double-click on a genre
lists its stations from the station directory; a double-click on a station
plays it. The genre list is a text file in the user's own folder.")
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# dpkg-shlibdeps finds the linked libraries; Qt's window-system plugins are loaded at run time.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
# HTTPS streams are verified against the system's certificate store.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "ca-certificates")
