# What both platforms' packages share: the names, the version, the licence and who publishes
# them; the platform files add their install layout and package generators.
set(EFIRATOR_MAINTAINER "Efirator developers <efirator@example.org>" CACHE STRING
    "Who publishes the packages, as \"Name <address>\": the Debian package's maintainer and the
    signer of its changelog; publishers put their own here")

set(CPACK_PACKAGE_NAME efirator)
set(CPACK_PACKAGE_VENDOR ${EFIRATOR_PUBLISHER})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${EFIRATOR_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "small desktop internet-radio player")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/COPYING)
set(CPACK_STRIP_FILES ON)

if(WIN32)
  include(cmake/PackagingWindows.cmake)
else()
  include(cmake/PackagingLinux.cmake)
endif()
include(CPack)
