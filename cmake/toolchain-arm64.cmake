# Cross build for 64-bit ARM Linux on a Debian machine: Debian's cross
# compilers (crossbuild-essential-arm64) and the arm64 libraries installed
# beside the machine's own through multiarch (dpkg --add-architecture arm64,
# then liblapack-dev:arm64 and the like). scripts/test --arm64 uses it:
#
#   cmake -S . -B build-arm64 -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-arm64.cmake
#
# The programs run under qemu-user: ctest and the GoogleTest discovery start
# every built program through CMAKE_CROSSCOMPILING_EMULATOR, which finds the
# arm64 C library in its multiarch place (/lib/ld-linux-aarch64.so.1), so no
# -L prefix is needed.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)

set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
# arm64 fuses a product and a sum into one rounding wherever it can; x86-64
# has no such instruction in its base set. Kept apart, every computation
# gives the bits it gives on x86-64.
set(CMAKE_C_FLAGS_INIT -ffp-contract=off)
set(CMAKE_CXX_FLAGS_INIT -ffp-contract=off)

# Headers and libraries from the arm64 folders (the multiarch ones under
# /usr and the cross compiler's own), programs from the machine.
set(CMAKE_FIND_ROOT_PATH /usr/aarch64-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)
set(PKG_CONFIG_EXECUTABLE aarch64-linux-gnu-pkg-config CACHE FILEPATH "pkg-config for arm64")

find_program(PROTKIT_QEMU_AARCH64 qemu-aarch64 REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${PROTKIT_QEMU_AARCH64})
