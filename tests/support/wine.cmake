# The Windows build's tests run under Wine through CTest: every test program through the emulator,
# in a Wine prefix of the suite's own under the build tree, with one wineserver started before
# the first test and ended after the last (a fixture, so a test run alone gets both too).
set(EFIRATOR_WINE_PREFIX ${CMAKE_BINARY_DIR}/wine-prefix)
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/under-wine ${EFIRATOR_WINE_PREFIX})

add_test(NAME wine_start COMMAND ${CMAKE_CURRENT_LIST_DIR}/wine-session start ${EFIRATOR_WINE_PREFIX})
set_tests_properties(wine_start PROPERTIES FIXTURES_SETUP wine TIMEOUT 240)
add_test(NAME wine_stop COMMAND ${CMAKE_CURRENT_LIST_DIR}/wine-session stop ${EFIRATOR_WINE_PREFIX})
set_tests_properties(wine_stop PROPERTIES FIXTURES_CLEANUP wine TIMEOUT 60)

# One CTest test per program: listing a program's cases would start Wine at build time.
function(efirator_wine_test target)
  add_test(NAME ${target} COMMAND ${target} ${ARGN})
  set_tests_properties(${target} PROPERTIES FIXTURES_REQUIRED wine TIMEOUT 300)
endfunction()
