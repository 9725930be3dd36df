# What Windows reads from a program's version resource, for the tests to compare.
add_executable(version_info version_info.cpp)
target_link_libraries(version_info PRIVATE version shell32)
efirator_warnings(version_info)

# The Windows packages and programs under Wine, in every locale: file and folder names, the
# Start menu's and the list of programs' entries and the version resources' texts are Cyrillic.
# The ZIP and installer tests make their package from this build tree with cpack, the version
# test reads the programs in it; each opens them in a Wine prefix and on a display of its own,
# not in the suite's prefix, and goes through the locales there one after the other, so that
# the package is made and the prefix boots once. The tests themselves run on the build machine:
# Python by its path.
foreach(package zip installer version)
  efirator_wine_locales_test(NAME package_windows_${package} LABELS package TIMEOUT 300
    ENVIRONMENT PYTHONDONTWRITEBYTECODE=1 EFIRATOR_BUILD_DIR=${CMAKE_BINARY_DIR}
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/windows_${package}_test.py
            --binary $<TARGET_FILE:efirator> --data ${PROJECT_SOURCE_DIR}/data)
endforeach()

# The programs are built hardened; read from the files, so on the build machine.
add_test(NAME package_windows_hardening
         COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/hardening_test.py
                 $<TARGET_FILE:efirator> $<TARGET_FILE:efirator-download> $<TARGET_FILE:efirator-play>)
set_tests_properties(package_windows_hardening PROPERTIES LABELS package TIMEOUT 60)
