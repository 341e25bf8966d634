# WebAssembly build with Debian's emscripten (apt-get install emscripten; scripts/setup.sh --web):
#   cmake -S . -B build-web -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/emscripten.cmake
# (scripts/build-web.sh does this). Only the player runtime is built (cmake/WebPlayer.cmake): the library,
# the host and the tool's play and view sessions, without the SQLite store, the viewer's server, the
# commands that need processes, and the tests. Debian's package keeps its CMake platform file in its own
# folder and its compiler cache in /usr/share/emscripten/cache, which it ships prebuilt.
set(EMSCRIPTEN_ROOT_PATH /usr/share/emscripten CACHE PATH "Debian's emscripten")
include(${EMSCRIPTEN_ROOT_PATH}/cmake/Modules/Platform/Emscripten.cmake)
