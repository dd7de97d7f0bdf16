# Cross build for 64-bit ARM with Debian's g++-aarch64-linux-gnu, against an
# arm64 system root (scripts/arm64-root.sh makes one), its programs run
# under qemu user emulation: the unit tests' discovery and ctest go through
# CMAKE_CROSSCOMPILING_EMULATOR.
# usage: cmake -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake
#              [-DONDUL_ARM64_ROOT=DIR]   (default: build/arm64-root)
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

if(NOT ONDUL_ARM64_ROOT)
  get_filename_component(ONDUL_ARM64_ROOT "${CMAKE_CURRENT_LIST_DIR}/../build/arm64-root" ABSOLUTE)
endif()
# try_compile reads this file again in projects of its own: hand the root on.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES ONDUL_ARM64_ROOT)
if(NOT EXISTS "${ONDUL_ARM64_ROOT}/usr/include/rexxsaa.h")
  message(FATAL_ERROR "no arm64 system root at ${ONDUL_ARM64_ROOT}: run scripts/arm64-root.sh")
endif()

set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_SYSROOT "${ONDUL_ARM64_ROOT}")
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)

# Headers, libraries and packages from the root only; programs (regina,
# the build tools) from the machine.
set(CMAKE_FIND_ROOT_PATH "${ONDUL_ARM64_ROOT}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(ENV{PKG_CONFIG_SYSROOT_DIR} "${ONDUL_ARM64_ROOT}")
set(ENV{PKG_CONFIG_LIBDIR}
    "${ONDUL_ARM64_ROOT}/usr/lib/aarch64-linux-gnu/pkgconfig:${ONDUL_ARM64_ROOT}/usr/share/pkgconfig")
unset(ENV{PKG_CONFIG_PATH})

find_program(ONDUL_QEMU_AARCH64 qemu-aarch64-static REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR "${ONDUL_QEMU_AARCH64};-L;${ONDUL_ARM64_ROOT}")
