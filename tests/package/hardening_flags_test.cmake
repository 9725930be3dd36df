# cmake -P hardening_flags_test.cmake: the hardening flags a build without dpkg-buildflags gets
# are those dpkg-buildflags gives, kind by kind, in the same order.
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/HardeningFlags.cmake)
if(NOT EFIRATOR_DPKG_BUILDFLAGS)
  message(FATAL_ERROR "dpkg-buildflags (package dpkg-dev, in scripts/install-deps test) is not "
                      "installed, so there is nothing to compare with")
endif()
foreach(kind IN ITEMS CFLAGS CXXFLAGS CPPFLAGS LDFLAGS)
  efirator_dpkg_hardening_flags(${kind} from_dpkg)
  if(NOT "${from_dpkg}" STREQUAL "${EFIRATOR_DEBIAN12_HARDENING_${kind}}")
    message(SEND_ERROR "${kind}: dpkg-buildflags gives '${from_dpkg}', a build without it "
                       "'${EFIRATOR_DEBIAN12_HARDENING_${kind}}'")
  else()
    message(STATUS "${kind}: ${from_dpkg}")
  endif()
endforeach()
