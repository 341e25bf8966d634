#!/usr/bin/env bash
# Installs the Debian packages that casework needs, if any is missing: scripts/setup.sh [--test]
#   (no flag)  what building and playing need
#   --test     also what the whole test suite needs (clang and its sanitizer runtime, clang-format, and
#              for the viewer's browser test Chromium and Node.js with npm)
# Idempotent and quiet when everything is already there; needs root (or sudo) only to install.
set -euo pipefail
packages=(cmake ninja-build g++ libgtest-dev libgmock-dev nlohmann-json3-dev libglm-dev
          libsqlite3-dev libfmt-dev libcli11-dev libbenchmark-dev libedit-dev libcpp-httplib-dev
          pkg-config)
test_packages=(clang clang-format libclang-rt-14-dev python3)
# A Node.js from elsewhere brings its own npm, which Debian's npm package would conflict with: those two
# are installed only when their commands are missing.
if [ "${1:-}" = "--test" ]; then
  packages+=("${test_packages[@]}" chromium fonts-dejavu-core)
  command -v node >/dev/null || packages+=(nodejs)
  command -v npm >/dev/null || packages+=(npm)
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "casework setup: installing ${missing[*]}" >&2
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
