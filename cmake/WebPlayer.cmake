# The WebAssembly player runtime (cmake/toolchains/emscripten.cmake; scripts/build-web.sh builds it):
# casework-player.js, one file that holds its .wasm too (SINGLE_FILE), so that a page opened from disk
# (file://) loads it with a plain <script>, which a browser allows where it refuses to fetch a .wasm, and
# Node loads it without reading a second file. What it holds: the library and the host, and of the tool
# the play and view sessions with the viewer's API (src/tool/web/PlayerRuntime.cpp is its C interface):
# no SQLite store (the page keeps progress in the browser's storage, docs/web.md), no viewer server, none
# of the commands that need files of their own or processes (explore forks its workers).

# The header-only libraries come from Debian's own packages: a folder of links to them alone, so that the
# rest of /usr/include (the build machine's C library) stays out of the WebAssembly build.
set(CASEWORK_WEB_INCLUDE ${PROJECT_BINARY_DIR}/web-include)
file(MAKE_DIRECTORY ${CASEWORK_WEB_INCLUDE})
foreach(dir glm nlohmann fmt)
  if(NOT EXISTS /usr/include/${dir})
    message(FATAL_ERROR "/usr/include/${dir} is missing: scripts/setup.sh installs it")
  endif()
  file(CREATE_LINK /usr/include/${dir} ${CASEWORK_WEB_INCLUDE}/${dir} SYMBOLIC)
endforeach()

file(GLOB_RECURSE CASEWORK_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/casework/*.cpp)
list(FILTER CASEWORK_SOURCES EXCLUDE REGEX "/src/casework/engine/store/(SqlitePrefsStore|LogFolder)\\.cpp$")
# The tool's files that the play and view sessions are made of (one list: a file that a session comes to
# need fails the link, by name).
set(CASEWORK_WEB_TOOL_SOURCES
  BuiltinActions.cpp CoverageRecorder.cpp DumpRequest.cpp ExpectedTranscript.cpp IntentActions.cpp
  PlaySession.cpp Player.cpp RunSummary.cpp SceneQuery.cpp StorePath.cpp Timeline.cpp Transcript.cpp UnifiedDiff.cpp
  view/FrameState.cpp view/GameFolder.cpp view/ViewApi.cpp view/ViewSession.cpp view/ViewStore.cpp
  web/FmtLibrary.cpp web/PlayerRuntime.cpp)
list(TRANSFORM CASEWORK_WEB_TOOL_SOURCES PREPEND ${PROJECT_SOURCE_DIR}/src/tool/)

add_executable(casework-player ${CASEWORK_SOURCES} ${CASEWORK_WEB_TOOL_SOURCES})
target_include_directories(casework-player PRIVATE ${PROJECT_SOURCE_DIR}/src)
target_include_directories(casework-player SYSTEM PRIVATE ${CASEWORK_WEB_INCLUDE})
target_compile_definitions(casework-player PRIVATE GLM_FORCE_XYZW_ONLY GLM_ENABLE_EXPERIMENTAL CASEWORK_WITHOUT_SQLITE)
# Size first (-Oz); the parsers report bad input by exceptions, which emscripten leaves off by default.
# Arithmetic as written (-ffp-contract=off), as in every other build, so that transcripts match.
set(CASEWORK_WEB_FLAGS -Oz -fexceptions)
target_compile_options(casework-player PRIVATE ${CASEWORK_WEB_FLAGS} -ffp-contract=off
  -Wall -Wextra -Werror -Wno-missing-field-initializers -Wshadow -Wpedantic
  # clang 14 with libc++ 13 (experimental coroutines only, src/casework/engine/core/Coroutine.h): fixed
  # versions in Debian's package, so the warning that clang 15 will need std's own is of no use here.
  -Wno-deprecated-experimental-coroutine)
target_link_options(casework-player PRIVATE ${CASEWORK_WEB_FLAGS}
  -sMODULARIZE=1 -sEXPORT_NAME=createCaseworkPlayer -sSINGLE_FILE=1 -sALLOW_MEMORY_GROWTH=1
  -sENVIRONMENT=web,node -sEXPORTED_RUNTIME_METHODS=ccall,FS
  -sEXPORTED_FUNCTIONS=_casework_play,_casework_view_open,_casework_view_call,_casework_view_close,_malloc,_free)
set_target_properties(casework-player PROPERTIES SUFFIX ".js")
