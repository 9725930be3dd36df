# efirator_hardening_flags(kind result): the hardening flags of one kind (CFLAGS, CXXFLAGS,
# CPPFLAGS, LDFLAGS) as Debian builds its own programs. Where dpkg-buildflags is installed (the
# package build, scripts/test), they are its flags with every hardening feature on, less those it
# gives with all of them off: what remains is the hardening alone, while optimisation and debug
# information stay the build type's. A developer's build without the packaging tools gets the
# same set as Debian 12's dpkg-buildflags gives (tests/package/hardening_flags_test.cmake
# compares the two wherever both are there).
# Looked up where the shell finds programs (PATH), not in CMake's own system folders.
find_program(EFIRATOR_DPKG_BUILDFLAGS dpkg-buildflags NO_CMAKE_SYSTEM_PATH NO_CMAKE_INSTALL_PREFIX)

set(EFIRATOR_DEBIAN12_HARDENING_CFLAGS -fstack-protector-strong -Wformat -Werror=format-security)
set(EFIRATOR_DEBIAN12_HARDENING_CXXFLAGS ${EFIRATOR_DEBIAN12_HARDENING_CFLAGS})
set(EFIRATOR_DEBIAN12_HARDENING_CPPFLAGS -D_FORTIFY_SOURCE=2)
set(EFIRATOR_DEBIAN12_HARDENING_LDFLAGS -Wl,-z,relro -Wl,-z,now)

function(efirator_dpkg_hardening_flags kind result)
  foreach(features IN ITEMS +all -all)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=${features}
                            ${EFIRATOR_DPKG_BUILDFLAGS} --get ${kind}
                    OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE
                    RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "dpkg-buildflags --get ${kind} failed (${status})")
    endif()
    separate_arguments(flags_${features} UNIX_COMMAND "${flags}")
  endforeach()
  set(hardening ${flags_+all})
  if(flags_-all)
    list(REMOVE_ITEM hardening ${flags_-all})
  endif()
  set(${result} ${hardening} PARENT_SCOPE)
endfunction()

function(efirator_hardening_flags kind result)
  if(EFIRATOR_DPKG_BUILDFLAGS)
    efirator_dpkg_hardening_flags(${kind} hardening)
  else()
    set(hardening ${EFIRATOR_DEBIAN12_HARDENING_${kind}})
  endif()
  set(${result} ${hardening} PARENT_SCOPE)
endfunction()
