#!/usr/bin/env bash
# package-build.sh CPACK BUILD-DIR OUT-DIR: the Debian package, made by CPack
# from the build tree as `make package` makes it, into OUT-DIR.
set -euo pipefail
. "$(dirname "$0")/common.sh"
[ $# -eq 3 ] || fail "usage: package-build.sh CPACK BUILD-DIR OUT-DIR"
cpack="$1" build="$2" out="$3"
need dpkg-deb dpkg-shlibdeps
rm -rf "$out"
mkdir -p "$out"
"$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$out" >"$out/cpack.log" 2>&1 ||
  { cat "$out/cpack.log" >&2; fail "cpack failed"; }
ls "$out"/*.deb
