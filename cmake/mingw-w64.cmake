# Cross-compiling for 64-bit Windows with Debian's mingw-w64 (posix threads, for std::thread).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(EFIRATOR_WINDOWS_HOST x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${EFIRATOR_WINDOWS_HOST}-gcc-posix)
set(CMAKE_CXX_COMPILER ${EFIRATOR_WINDOWS_HOST}-g++-posix)
set(CMAKE_RC_COMPILER ${EFIRATOR_WINDOWS_HOST}-windres)
set(CMAKE_AR ${EFIRATOR_WINDOWS_HOST}-gcc-ar-posix)
set(CMAKE_RANLIB ${EFIRATOR_WINDOWS_HOST}-gcc-ranlib-posix)

# The Windows libraries built by scripts/build-windows come in through CMAKE_PREFIX_PATH.
set(CMAKE_FIND_ROOT_PATH /usr/${EFIRATOR_WINDOWS_HOST} ${CMAKE_PREFIX_PATH})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Without -static the programs need libstdc++, libgcc and libwinpthread DLLs that a Windows
# machine lacks, and end at once with no message.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# pkg-config finds only Windows libraries: those of mingw-w64 and the CMAKE_PREFIX_PATH builds,
# never the build machine's own.
set(ENV{PKG_CONFIG_LIBDIR} /usr/${EFIRATOR_WINDOWS_HOST}/lib/pkgconfig)
