# The Windows build's tests run under Wine through CTest, each in the setups where what it proves
# can differ: a setup is a locale, whose code page Wine makes the ANSI code page, and a display
# DPI. Each setup has a folder of its own under the build tree, wine/SETUP/, with a Wine prefix
# that its tests share; its wineserver is started before the setup's first test and ended after
# its last (a fixture, so a test run alone gets both too), and the code page and DPI that
# programs really get there are checked before any test of the setup runs. Tests are named
# SETUP/NAME (ru_RU/directory_tests, ja_JP-144dpi/e2e_window) and labelled with the locale and the
# DPI (ctest -L ja_JP, -L 144dpi).
#
# Where a test runs is said where it is registered, with the reason:
# - ONCE: in the first setup only (ru_RU at 96 DPI), for what neither the code page nor the
#   scale reaches (the sound library, HTTP, the rules of a page);
# - by default: in every locale at 96 DPI, for what passes through the code page (file names,
#   arguments, window texts);
# - SCALED: in every locale at both DPIs, for what the scale lays out and the locale's interface
#   font (its size and character set) fills (the window layer, the window end to end);
# - efirator_wine_locales_test: once, going through every locale itself in one prefix, for what
#   meets the code page but takes long to set up (the packages).

# Locale and its ANSI code page: Cyrillic, the program's own texts; a Western one; one where a
# Windows-1251 byte reads as the lead byte of a two-byte character.
set(EFIRATOR_WINE_LOCALES ru_RU 1251 en_US 1252 ja_JP 932)
# The ONCE and the default tests run at 96 DPI, the SCALED ones at 150 % too, in these locales.
set(EFIRATOR_WINE_SCALED_DPI 144)
set(EFIRATOR_WINE_SCALED_LOCALES ru_RU en_US ja_JP)

set(EFIRATOR_WINE_SUPPORT ${CMAKE_CURRENT_LIST_DIR})
set(EFIRATOR_WINE_SETUPS)
set(locales ${EFIRATOR_WINE_LOCALES})
while(locales)
  list(POP_FRONT locales locale code_page)
  foreach(dpi 96 ${EFIRATOR_WINE_SCALED_DPI})
    if(dpi EQUAL 96)
      set(setup ${locale})
      set(EFIRATOR_WINE_${setup}_WHOLE_SUITE ON)
    elseif(locale IN_LIST EFIRATOR_WINE_SCALED_LOCALES)
      set(setup ${locale}-${dpi}dpi)
      set(EFIRATOR_WINE_${setup}_WHOLE_SUITE OFF)
    else()
      continue()
    endif()
    list(APPEND EFIRATOR_WINE_SETUPS ${setup})
    set(EFIRATOR_WINE_${setup}_LOCALE ${locale})
    set(EFIRATOR_WINE_${setup}_CODE_PAGE ${code_page})
    set(EFIRATOR_WINE_${setup}_DPI ${dpi})
  endforeach()
endwhile()

# efirator_wine_command_test(NAME name [ONCE | SCALED] [SHARDS count] [TIMEOUT seconds]
#                            [LABELS label...] [FIXTURES fixture...] [ENVIRONMENT VAR=value...]
#                            COMMAND command...)
# Registers a command once per setup it runs in (above), as SETUP/name, with the setup's locale
# and DPI in its environment (EFIRATOR_WINE_LOCALE, EFIRATOR_WINE_DPI), which under-wine,
# wine-session and wine-desktop read, and its time-out (EFIRATOR_TEST_TIMEOUT, by which the e2e
# harness ends a test itself while it can still end what it started). In the command, <PREFIX> stands for the setup's shared
# prefix, whose session the test then needs, and <OWN_PREFIX> for a prefix of the test's own in
# the setup's folder, which the scripts make and remove. SHARDS splits a GoogleTest program's
# cases into that many tests run side by side, SETUP/name-1 and on, each with a count-th of them.
function(efirator_wine_command_test)
  cmake_parse_arguments(PARSE_ARGV 0 arg "ONCE;SCALED" "NAME;TIMEOUT;SHARDS" "LABELS;FIXTURES;ENVIRONMENT;COMMAND")
  if(NOT arg_NAME OR NOT arg_COMMAND OR arg_UNPARSED_ARGUMENTS OR (arg_ONCE AND arg_SCALED))
    message(FATAL_ERROR "efirator_wine_command_test: NAME and COMMAND are needed, ONCE and SCALED "
                        "exclude each other, and '${arg_UNPARSED_ARGUMENTS}' is not understood")
  endif()
  if(NOT arg_TIMEOUT)
    set(arg_TIMEOUT 300)
  endif()
  set(shards 0)  # one test with every case
  if(arg_SHARDS)
    set(shards "")
    foreach(shard RANGE 1 ${arg_SHARDS})
      list(APPEND shards ${shard})
    endforeach()
  endif()
  list(GET EFIRATOR_WINE_SETUPS 0 first_setup)
  foreach(setup IN LISTS EFIRATOR_WINE_SETUPS)
    if((arg_ONCE AND NOT setup STREQUAL first_setup) OR
       (NOT arg_SCALED AND NOT EFIRATOR_WINE_${setup}_WHOLE_SUITE))
      continue()
    endif()
    set(folder ${CMAKE_BINARY_DIR}/wine/${setup})
    set(command ${arg_COMMAND})
    list(TRANSFORM command REPLACE "<PREFIX>" ${folder}/prefix)
    list(TRANSFORM command REPLACE "<OWN_PREFIX>" ${folder}/${arg_NAME}-prefix)
    set(fixtures wine-${setup}-checked ${arg_FIXTURES})
    if(arg_COMMAND MATCHES "<PREFIX>")
      list(APPEND fixtures wine-${setup})
    endif()
    set(environment "EFIRATOR_WINE_LOCALE=${EFIRATOR_WINE_${setup}_LOCALE}.UTF-8"
                    "EFIRATOR_WINE_DPI=${EFIRATOR_WINE_${setup}_DPI}"
                    "EFIRATOR_TEST_TIMEOUT=${arg_TIMEOUT}" ${arg_ENVIRONMENT})
    foreach(shard IN LISTS shards)
      set(name ${setup}/${arg_NAME})
      set(shard_environment "")
      if(shard GREATER 0)
        set(name ${name}-${shard})
        math(EXPR index "${shard} - 1")
        set(shard_environment GTEST_TOTAL_SHARDS=${arg_SHARDS} GTEST_SHARD_INDEX=${index})
      endif()
      add_test(NAME ${name} COMMAND ${command})
      set_tests_properties(${name} PROPERTIES
        FIXTURES_REQUIRED "${fixtures}" TIMEOUT ${arg_TIMEOUT}
        LABELS "${EFIRATOR_WINE_${setup}_LOCALE};${EFIRATOR_WINE_${setup}_DPI}dpi;${arg_LABELS}"
        ENVIRONMENT "${environment};${shard_environment}")
    endforeach()
  endforeach()
endfunction()

# efirator_wine_test(target [ONCE] [SHARDS count] [FIXTURES fixture...] [TIMEOUT seconds]
#                    [ARGS argument...]): one CTest test per program and setup, run in the
# setup's shared prefix. Listing a program's cases would start Wine at build time.
function(efirator_wine_test target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "ONCE" "TIMEOUT;SHARDS" "FIXTURES;ARGS")
  if(arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "efirator_wine_test: '${arg_UNPARSED_ARGUMENTS}' is not understood")
  endif()
  set(once "")
  if(arg_ONCE)
    set(once ONCE)
  endif()
  efirator_wine_command_test(NAME ${target} ${once} TIMEOUT ${arg_TIMEOUT} SHARDS ${arg_SHARDS}
    FIXTURES ${arg_FIXTURES}
    COMMAND ${EFIRATOR_WINE_SUPPORT}/under-wine <PREFIX> $<TARGET_FILE:${target}> ${arg_ARGS})
endfunction()

# efirator_wine_locales_test(NAME name [TIMEOUT seconds] [LABELS label...]
#                            [ENVIRONMENT VAR=value...] COMMAND command...)
# Registers, once, a test that goes through every locale itself, in one Wine prefix of its own
# (for what takes long to set up, such as a package made and installed): without
# EFIRATOR_WINE_LOCALE, it runs each program in turn under each locale's LANG. It runs after
# every locale's setup check, and is labelled with every locale and 96dpi.
function(efirator_wine_locales_test)
  cmake_parse_arguments(PARSE_ARGV 0 arg "" "NAME;TIMEOUT" "LABELS;ENVIRONMENT;COMMAND")
  if(NOT arg_NAME OR NOT arg_COMMAND OR arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "efirator_wine_locales_test: NAME and COMMAND are needed, "
                        "and '${arg_UNPARSED_ARGUMENTS}' is not understood")
  endif()
  if(NOT arg_TIMEOUT)
    set(arg_TIMEOUT 300)
  endif()
  set(fixtures "")
  set(labels 96dpi ${arg_LABELS})
  foreach(setup IN LISTS EFIRATOR_WINE_SETUPS)
    if(EFIRATOR_WINE_${setup}_DPI EQUAL 96)
      list(APPEND fixtures wine-${setup}-checked)
      list(APPEND labels ${EFIRATOR_WINE_${setup}_LOCALE})
    endif()
  endforeach()
  add_test(NAME ${arg_NAME} COMMAND ${arg_COMMAND})
  set_tests_properties(${arg_NAME} PROPERTIES FIXTURES_REQUIRED "${fixtures}" TIMEOUT ${arg_TIMEOUT}
                       LABELS "${labels}" ENVIRONMENT "EFIRATOR_TEST_TIMEOUT=${arg_TIMEOUT};${arg_ENVIRONMENT}")
endfunction()

add_executable(wine_setup_check ${CMAKE_CURRENT_LIST_DIR}/wine_setup_check.cpp)
efirator_warnings(wine_setup_check)

foreach(setup IN LISTS EFIRATOR_WINE_SETUPS)
  set(prefix ${CMAKE_BINARY_DIR}/wine/${setup}/prefix)
  set(labels "${EFIRATOR_WINE_${setup}_LOCALE};${EFIRATOR_WINE_${setup}_DPI}dpi")
  set(environment "EFIRATOR_WINE_LOCALE=${EFIRATOR_WINE_${setup}_LOCALE}.UTF-8;EFIRATOR_WINE_DPI=${EFIRATOR_WINE_${setup}_DPI}")
  add_test(NAME ${setup}/wine_start COMMAND ${EFIRATOR_WINE_SUPPORT}/wine-session start ${prefix})
  set_tests_properties(${setup}/wine_start PROPERTIES FIXTURES_SETUP wine-${setup} TIMEOUT 240
                       LABELS "${labels}" ENVIRONMENT "${environment}")
  add_test(NAME ${setup}/wine_stop COMMAND ${EFIRATOR_WINE_SUPPORT}/wine-session stop ${prefix})
  set_tests_properties(${setup}/wine_stop PROPERTIES FIXTURES_CLEANUP wine-${setup} TIMEOUT 60
                       LABELS "${labels}" ENVIRONMENT "${environment}")
  add_test(NAME ${setup}/wine_setup_check
           COMMAND ${EFIRATOR_WINE_SUPPORT}/under-wine ${prefix} $<TARGET_FILE:wine_setup_check>
                   ${EFIRATOR_WINE_${setup}_CODE_PAGE} ${EFIRATOR_WINE_${setup}_DPI})
  set_tests_properties(${setup}/wine_setup_check PROPERTIES
    FIXTURES_REQUIRED wine-${setup} FIXTURES_SETUP wine-${setup}-checked TIMEOUT 60
    LABELS "${labels}" ENVIRONMENT "${environment}")
endforeach()
unset(locales)
unset(setup)
unset(prefix)
unset(labels)
unset(environment)
