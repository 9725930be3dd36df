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

include(${CMAKE_CURRENT_LIST_DIR}/HardeningFlags.cmake)
if(NOT EFIRATOR_DPKG_BUILDFLAGS)
  message(STATUS "Hardening flags: those of Debian 12 (no dpkg-buildflags in PATH)")
endif()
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
