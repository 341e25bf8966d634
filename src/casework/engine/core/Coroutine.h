#pragma once
// The C++20 coroutine library names (std::coroutine_handle, std::suspend_always...) on every C++ library
// the engine builds with. A C++ library that predates them (libc++ 13, the one of the WebAssembly
// toolchain) has them only in <experimental/coroutine>, as std::experimental::; the names are brought
// into std, so that the engine's code is the same on every target. (The compiler of that toolchain, clang
// 14, finds the experimental traits itself and warns that a later clang will not: cmake/WebPlayer.cmake
// turns that one warning off.)

#if __has_include(<coroutine>)
#include <coroutine>
#else
#include <experimental/coroutine>
namespace std {
using std::experimental::coroutine_handle;
using std::experimental::coroutine_traits;
using std::experimental::noop_coroutine;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
} // namespace std
#endif
