#!/bin/sh
# build.sh SOURCE BUILD: the pages of `make web` and those of the tests' own
# programs (tests/web/pages), built into BUILD for the browser tests. Skips
# (77) where Emscripten, fonttools or woff2 is not installed; `make test`
# installs them.
set -eu
source_dir=$1
build_dir=$2
command -v emcmake >/dev/null 2>&1 || { echo "SKIPPED: Emscripten (emcmake) is not installed"; exit 77; }
# The page's font is cut by Debian's fonttools and compressed by woff2.
/usr/bin/python3 -c 'import fontTools.subset' 2>/dev/null && command -v woff2_compress >/dev/null 2>&1 ||
  { echo "SKIPPED: python3-fonttools or woff2 is not installed"; exit 77; }
export NODE_PATH=/usr/share/nodejs
emcmake cmake -S "$source_dir" -B "$build_dir" -DCMAKE_BUILD_TYPE=Release -DVORLINDAR_WEB_TEST_PAGES=ON >"$build_dir.configure.log" 2>&1 ||
  { cat "$build_dir.configure.log"; exit 1; }
cmake --build "$build_dir" -j 8 2>&1 | tee "$build_dir.build.log"
if grep -i 'warning:' "$build_dir.build.log"; then
  echo "the web build gave warnings"
  exit 1
fi
