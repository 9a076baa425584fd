#!/usr/bin/env bash
# cross-build.sh CMAKE SOURCE-DIR BUILD-DIR: a clean cross build of the
# Windows programs, with its log kept beside it for the warnings check.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/wine-common.sh"

[ $# -eq 3 ] || fail "usage: cross-build.sh CMAKE SOURCE-DIR BUILD-DIR"
cmake="$1" source="$2" build="$3"
if ! command -v i686-w64-mingw32-g++ >/dev/null 2>&1; then
  # Programs left from an earlier run must not stand in for a build.
  rm -rf "$build"
  skip "the 32-bit Windows cross compiler (i686-w64-mingw32-g++) is not installed; make test or make windows installs it as root"
fi

jobs=$(nproc 2>/dev/null || echo 2)
"$cmake" -S "$source" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$source/cmake/mingw-i686.cmake" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo
# Always from scratch, so that the log holds every compiler message.
set -o pipefail
"$cmake" --build "$build" --clean-first -j "$jobs" 2>&1 | tee "$build/cross-build.log"
