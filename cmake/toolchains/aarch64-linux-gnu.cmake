# Cross build for 64-bit ARM Linux (the CPU of today's phones) with Debian's cross compiler, its arm64
# libraries (multiarch, scripts/setup.sh --cross arm64) and user-mode emulation for running what it builds:
#   cmake -S . -B build-arm64 -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/aarch64-linux-gnu.cmake
# The tests run under qemu-aarch64 (CMake puts the emulator in front of every test program; the tests that
# start the tool themselves go through the wrapper tests/CMakeLists.txt writes). The emulator is run
# without -L: the arm64 libc and loader are installed where the arm64 programs look for them, and mixing
# in the cross package's loader from /usr/aarch64-linux-gnu hangs the first thread that starts.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64)

# Libraries and headers from the arm64 multiarch folders; the header-only ones (nlohmann-json, GLM,
# CLI11) and programs (python3) from the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/aarch64-linux-gnu /usr/lib/aarch64-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)
# pkg-config (cpp-httplib, libedit) reads the arm64 .pc files only.
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/aarch64-linux-gnu/pkgconfig:/usr/share/pkgconfig)
