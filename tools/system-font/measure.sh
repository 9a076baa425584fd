#!/usr/bin/env bash
# measure.sh: measures the font of an EDIT without WM_SETFONT under Wine and
# prints the table platform/system_font.h keeps (run from the source tree,
# with the cross compiler, Wine and Xvfb installed; the prefix is made in a
# scratch folder and removed after).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/../../tests/windows/wine-common.sh"
need_wine
work="$(mktemp -d)"
trap 'stop_wine_and_xvfb; rm -rf "$work"' EXIT
i686-w64-mingw32-g++ -O1 -std=c++20 -Wall -Wextra -static -static-libgcc -static-libstdc++ \
  "$here/measure_system_font.cpp" -o "$work/measure.exe" -lgdi32 -luser32
wine_env "$work/prefix"
start_xvfb "$work"
wineboot -i >/dev/null 2>&1
wine "$work/measure.exe"
