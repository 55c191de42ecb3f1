# Cross-compiles for 64-bit ARM Linux (the phone's processor) with Debian's aarch64-linux-gnu GCC against
# a sysroot of Debian arm64 packages (scripts/cross-arm64 makes it), and runs the results under qemu.
#   cmake -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake -DFOAM_ARM64_SYSROOT=/path/to/sysroot ...

set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

if(NOT FOAM_ARM64_SYSROOT)
  set(FOAM_ARM64_SYSROOT "$ENV{FOAM_ARM64_SYSROOT}")
endif()
if(NOT FOAM_ARM64_SYSROOT)
  set(FOAM_ARM64_SYSROOT /opt/foamrun/arm64-sysroot)
endif()
if(NOT EXISTS ${FOAM_ARM64_SYSROOT}/usr/include/aarch64-linux-gnu)
  message(FATAL_ERROR "no arm64 sysroot at ${FOAM_ARM64_SYSROOT} (scripts/cross-arm64 makes one)")
endif()
# try_compile projects see the same sysroot.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES FOAM_ARM64_SYSROOT)

set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_SYSROOT ${FOAM_ARM64_SYSROOT})
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)

# Libraries and headers come from the sysroot only; programs (pkg-config, java) from the host.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(ENV{PKG_CONFIG_SYSROOT_DIR} ${FOAM_ARM64_SYSROOT})
set(ENV{PKG_CONFIG_LIBDIR}
    "${FOAM_ARM64_SYSROOT}/usr/lib/aarch64-linux-gnu/pkgconfig:${FOAM_ARM64_SYSROOT}/usr/share/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")

# No arm64 JVM here: the JNI bridge builds as its stub and its JVM test is left out.
set(CMAKE_DISABLE_FIND_PACKAGE_JNI ON)
set(CMAKE_DISABLE_FIND_PACKAGE_Java ON)

# Tests (and gtest's test discovery) run the arm64 programs through qemu; -L makes the sysroot the
# root for the dynamic loader and for every path the program opens that the sysroot holds (Mesa's
# drivers, fontconfig's configuration).
find_program(FOAM_QEMU_AARCH64 qemu-aarch64 REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${FOAM_QEMU_AARCH64} -L ${FOAM_ARM64_SYSROOT})
