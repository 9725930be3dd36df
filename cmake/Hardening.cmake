# Every program is built hardened as the distribution builds its own: position-independent, with
# the stack protector, the checked variants of the buffer functions and relocations made
# read-only before the program runs. On Windows the linker's equivalents: address-space layout
# randomisation over the whole 64-bit range, and data pages that never run as code.
if(WIN32)
  add_link_options(LINKER:--dynamicbase LINKER:--high-entropy-va LINKER:--nxcompat)
  return()
endif()

set(CMAKE_POSITION_INDEPENDENT_CODE ON)
include(CheckPIESupported)
check_pie_supported()

# dpkg-buildflags' flags with every hardening feature on, less those it gives with all of them
# off: what remains is the hardening alone, while optimisation and debug information stay the
# build type's.
find_program(EFIRATOR_DPKG_BUILDFLAGS dpkg-buildflags)
if(NOT EFIRATOR_DPKG_BUILDFLAGS)
  message(FATAL_ERROR "dpkg-buildflags (package dpkg-dev) gives the hardening flags and is not "
                      "installed; scripts/install-deps run installs it")
endif()
function(efirator_hardening_flags kind result)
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

efirator_hardening_flags(CFLAGS hardening_c)
efirator_hardening_flags(CXXFLAGS hardening_cxx)
efirator_hardening_flags(CPPFLAGS hardening_cpp)
efirator_hardening_flags(LDFLAGS hardening_ld)
add_compile_options("$<$<COMPILE_LANGUAGE:C>:${hardening_c}>"
                    "$<$<COMPILE_LANGUAGE:CXX>:${hardening_cxx}>")
add_link_options(${hardening_ld})
# The checked functions (_FORTIFY_SOURCE) need optimisation, and glibc warns without it. Under the
# sanitizers, which check every access themselves, they would only hide calls from them.
if(NOT EFIRATOR_SANITIZE AND NOT EFIRATOR_FUZZ)
  add_compile_options("$<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:${hardening_cpp}>")
endif()
