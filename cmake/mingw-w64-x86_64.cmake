# Cross-compiling for Windows x86-64 with Debian's mingw-w64 (posix thread
# model: the win32 model of GCC 12 has no std::thread or std::mutex).
#
# KELVOR_WINDOWS_SYSROOT names the folder that scripts/prepare-windows-sysroot.sh
# filled with the static libraries Debian has no mingw build of (libpng,
# pixman, freetype, cairo, GoogleTest); zlib comes from libz-mingw-w64-dev.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(KELVOR_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${KELVOR_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${KELVOR_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${KELVOR_MINGW_TRIPLE}-windres)
set(CMAKE_AR ${KELVOR_MINGW_TRIPLE}-gcc-ar-posix CACHE FILEPATH "archiver")
set(CMAKE_RANLIB ${KELVOR_MINGW_TRIPLE}-gcc-ranlib-posix CACHE FILEPATH "ranlib")

if(NOT KELVOR_WINDOWS_SYSROOT AND DEFINED ENV{KELVOR_WINDOWS_SYSROOT})
  set(KELVOR_WINDOWS_SYSROOT $ENV{KELVOR_WINDOWS_SYSROOT})
endif()
# try_compile projects see the same sysroot.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES KELVOR_WINDOWS_SYSROOT)

set(CMAKE_FIND_ROOT_PATH ${KELVOR_WINDOWS_SYSROOT} /usr/${KELVOR_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# Static archives first, so that nothing links a DLL import library by accident.
set(CMAKE_FIND_LIBRARY_SUFFIXES .a)

# pkg-config looks only into the cross sysroot, never at the build machine's .pc files.
if(KELVOR_WINDOWS_SYSROOT)
  set(ENV{PKG_CONFIG_LIBDIR} "${KELVOR_WINDOWS_SYSROOT}/lib/pkgconfig:/usr/${KELVOR_MINGW_TRIPLE}/lib/pkgconfig")
  set(ENV{PKG_CONFIG_PATH} "")
  set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
  set(PKG_CONFIG_ARGN --static)
endif()

# One self-contained binary: the C and C++ runtimes and winpthreads are linked
# in, so a DLL or program of ours imports only system DLLs.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static")
