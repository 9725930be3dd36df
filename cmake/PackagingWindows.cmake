# The Windows packages: a ZIP to unpack into any folder the user can write to, and a 64-bit NSIS
# installer. The player reads its genre list and icons from, and writes its scratch files to, its
# working directory, so both put them beside the programs, and the Start-menu entry starts the
# player in that folder. Beside them go the licences of everything the static programs contain.
install(FILES data/стили.txt data/star.ico data/star_loud.ico DESTINATION .)

# Where each licence text lies on the build machine: the static FFmpeg and SDL2 keep theirs in
# their prefixes (CMAKE_PREFIX_PATH, from scripts/build-windows), the cross toolchain's runtimes
# in Debian's copyright files.
set(EFIRATOR_WINDOWS_LICENSES
  FFmpeg-COPYING.LGPLv2.1.txt share/licenses/ffmpeg/COPYING.LGPLv2.1
  SDL2-LICENSE.txt            share/licenses/SDL2/LICENSE.txt
  mingw-w64-copyright.txt     /usr/share/doc/mingw-w64-common/copyright
  gcc-runtime-copyright.txt   /usr/share/doc/gcc-mingw-w64-base/copyright)
while(EFIRATOR_WINDOWS_LICENSES)
  list(POP_FRONT EFIRATOR_WINDOWS_LICENSES name path)
  set(found)
  if(IS_ABSOLUTE ${path})
    if(EXISTS ${path})
      set(found ${path})
    endif()
  else()
    foreach(prefix IN LISTS CMAKE_PREFIX_PATH)
      if(EXISTS ${prefix}/${path})
        set(found ${prefix}/${path})
      endif()
    endforeach()
  endif()
  if(NOT found)
    message(FATAL_ERROR "The Windows packages need ${path} as ${name}; it is not on this machine "
                        "(in CMAKE_PREFIX_PATH: ${CMAKE_PREFIX_PATH}). scripts/build-windows "
                        "puts it there.")
  endif()
  install(FILES ${found} DESTINATION . RENAME ${name})
endwhile()
install(FILES COPYING DESTINATION . RENAME COPYING.txt)
install(FILES packaging/windows/LICENSES.txt DESTINATION .)
# The static FFmpeg is Debian's with our patches; the LGPL asks that the changes go with it.
file(GLOB EFIRATOR_FFMPEG_PATCHES ${PROJECT_SOURCE_DIR}/scripts/windows-patches/ffmpeg-*.patch)
install(FILES ${EFIRATOR_FFMPEG_PATCHES} DESTINATION .)

set(CPACK_GENERATOR ZIP NSIS)
set(CPACK_PACKAGE_FILE_NAME efirator-${PROJECT_VERSION}-win64)
set(CPACK_PACKAGE_INSTALL_DIRECTORY Efirator)
set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY Efirator)
# The installer, its Start-menu folder and entry and the system's list of programs name the
# player as its window does; the folder and the registry keys keep a Latin name.
set(CPACK_NSIS_PACKAGE_NAME ${EFIRATOR_PRODUCT_NAME})
set(CPACK_NSIS_DISPLAY_NAME ${EFIRATOR_PRODUCT_NAME})
# A 32-bit installer silently does nothing under 64-bit Wine.
set(CPACK_NSIS_DEFINES "Target amd64-unicode")
# The player writes its scratch files into the folder it runs in, so it is installed where the
# user may write: the user's own programs folder, not Program Files. CPack's installer switches
# an administrator to the all-users shell folders, where $LOCALAPPDATA would be ProgramData; the
# profile is the installing user's in either case. (CPack itself picks the documents folder for
# a user without administrator rights.)
set(CPACK_NSIS_INSTALL_ROOT "$PROFILE\\\\AppData\\\\Local\\\\Programs")
set(CPACK_NSIS_MUI_ICON ${PROJECT_SOURCE_DIR}/data/efirator-app.ico)
set(CPACK_NSIS_MUI_UNIICON ${PROJECT_SOURCE_DIR}/data/efirator-app.ico)
set(CPACK_NSIS_EXECUTABLES_DIRECTORY .)
# The Start-menu entry; CPack makes it in $INSTDIR, which becomes its working folder.
set(CPACK_PACKAGE_EXECUTABLES efirator ${EFIRATOR_PRODUCT_NAME})
set(CPACK_NSIS_INSTALLED_ICON_NAME efirator.exe)
# A reinstall keeps the user's edited genre list: it is moved aside before the shipped files are
# written and put back after. One left aside by an install cut short is not overwritten. The
# entry in the system's list of programs also gets the installed size (KiB), which CPack leaves
# out.
set(EFIRATOR_UNINSTALL_KEY "Software\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\Uninstall")
string(APPEND EFIRATOR_UNINSTALL_KEY "\\\\${CPACK_PACKAGE_INSTALL_REGISTRY_KEY}")
set(CPACK_NSIS_EXTRA_PREINSTALL_COMMANDS "
  IfFileExists '$INSTDIR\\\\стили.txt.keep' +3
  IfFileExists '$INSTDIR\\\\стили.txt' 0 +2
  Rename '$INSTDIR\\\\стили.txt' '$INSTDIR\\\\стили.txt.keep'")
set(CPACK_NSIS_EXTRA_INSTALL_COMMANDS "
  IfFileExists '$INSTDIR\\\\стили.txt.keep' 0 +3
  Delete '$INSTDIR\\\\стили.txt'
  Rename '$INSTDIR\\\\стили.txt.keep' '$INSTDIR\\\\стили.txt'
  SectionGetSize 0 $0
  WriteRegDWORD SHCTX '${EFIRATOR_UNINSTALL_KEY}' EstimatedSize $0")
# The uninstaller also takes what the player writes beside itself, so that the folder goes: the
# scratch files, the part files a download killed half-way leaves (by the pattern the player
# names them with, <file>.<process>-<attempt>.part), and a genre list left aside by an install
# cut short. Anything else the user put into the folder stays, and the folder with it. CPack
# leaves the publisher's registry key behind, empty, once it has taken ours out of it.
set(CPACK_NSIS_EXTRA_UNINSTALL_COMMANDS "
  Delete '$INSTDIR\\\\Temp.txt'
  Delete '$INSTDIR\\\\Temp.pls'
  Delete '$INSTDIR\\\\Temp.txt.*-*.part'
  Delete '$INSTDIR\\\\Temp.pls.*-*.part'
  Delete '$INSTDIR\\\\стили.txt.keep'
  DeleteRegKey SHCTX 'Software\\\\${CPACK_PACKAGE_VENDOR}\\\\${CPACK_PACKAGE_INSTALL_REGISTRY_KEY}'
  DeleteRegKey /ifempty SHCTX 'Software\\\\${CPACK_PACKAGE_VENDOR}'")
