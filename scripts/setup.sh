#!/usr/bin/env bash
# Installs the Debian packages that casework needs, if any is missing:
#   scripts/setup.sh [--test] [--web] [--cross arm64]
#   (no flag)      what building and playing need
#   --test         also what the whole test suite needs (clang and its sanitizer runtime, clang-format, and
#                  for the viewer's browser test Chromium, the DejaVu fonts its stored screens are drawn
#                  in, and Node.js with npm)
#   --web          also Debian's emscripten (the WebAssembly compiler of scripts/build-web.sh and the CI
#                  stage web, docs/web.md) and Node.js, which it runs
#   --cross arm64  also the cross compiler for 64-bit ARM, the arm64 builds of the libraries (Debian's
#                  multiarch: the architecture is added to dpkg first) and qemu's user-mode emulator that
#                  runs the cross-built tests (cmake/toolchains/aarch64-linux-gnu.cmake, docs/porting.md).
#                  Installing arm64 libraries may upgrade their amd64 copies to the same version.
# Idempotent and quiet when everything is already there; needs root (or sudo) only to install.
set -euo pipefail
packages=(cmake ninja-build g++ libgtest-dev libgmock-dev nlohmann-json3-dev libglm-dev
          libsqlite3-dev libfmt-dev libcli11-dev libbenchmark-dev libedit-dev libcpp-httplib-dev
          pkg-config)
test_packages=(clang clang-format libclang-rt-14-dev python3)
# Header-only libraries (nlohmann-json, GLM, CLI11) need no arm64 copy.
arm64_packages=(g++-aarch64-linux-gnu qemu-user libsqlite3-dev:arm64 libfmt-dev:arm64 libcpp-httplib-dev:arm64
                libedit-dev:arm64 libgtest-dev:arm64 libgmock-dev:arm64)
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
while [ $# -gt 0 ]; do
  case "$1" in
    --test)
      # A Node.js from elsewhere brings its own npm, which Debian's npm package would conflict with: those
      # two are installed only when their commands are missing.
      packages+=("${test_packages[@]}" chromium fonts-dejavu-core)
      command -v node >/dev/null || packages+=(nodejs)
      command -v npm >/dev/null || packages+=(npm)
      shift ;;
    --web)
      packages+=(emscripten)
      command -v node >/dev/null || packages+=(nodejs)
      shift ;;
    --cross)
      [ "${2:-}" = arm64 ] || { echo "setup.sh: --cross takes arm64 (the one cross target)" >&2; exit 2; }
      dpkg --print-foreign-architectures | grep -qx arm64 || $sudo dpkg --add-architecture arm64
      packages+=("${arm64_packages[@]}")
      shift 2 ;;
    *) echo "setup.sh: unknown option $1 (--test, --web, --cross arm64)" >&2; exit 2 ;;
  esac
done
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "casework setup: installing ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
