# The Windows packages under Wine. Each test makes its package from this build tree with cpack
# and opens it in a Wine prefix and on a display of its own, not in the suite's prefix. The tests
# themselves run on the build machine: Python by its path, which CTest does not hand to the
# emulator as it does a target.
foreach(package zip installer)
  efirator_wine_command_test(NAME package_windows_${package} LABELS package TIMEOUT 300
    ENVIRONMENT PYTHONDONTWRITEBYTECODE=1 EFIRATOR_BUILD_DIR=${CMAKE_BINARY_DIR}
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/windows_${package}_test.py
            --binary $<TARGET_FILE:efirator> --data ${PROJECT_SOURCE_DIR}/data)
endforeach()
