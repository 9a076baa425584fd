#!/usr/bin/env bash
# wine-prefix.sh PREFIX: create the test run's Wine prefix once.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/wine-common.sh"

[ $# -eq 1 ] || fail "usage: wine-prefix.sh PREFIX"
need_wine
prefix="$1"
wine_env "$prefix"
wine --version

# The game asks for "Courier New", which a fresh prefix does not have; Wine
# would draw a proportional face instead. Its font replacement key maps the
# name to the metric-compatible Liberation Mono, as Windows would draw it.
map_courier_new() {
  [ -f "$prefix/.vorlindar-fonts" ] && return 0
  wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v 'Courier New' /t REG_SZ \
    /d 'Liberation Mono' /f >"$(dirname "$prefix")/fonts.log" 2>&1 ||
    { cat "$(dirname "$prefix")/fonts.log" >&2; fail "the font replacement could not be set"; }
  wineserver -w
  touch "$prefix/.vorlindar-fonts"
  echo "Courier New is Liberation Mono in $prefix"
}

if [ -f "$prefix/system.reg" ] && [ -f "$prefix/.vorlindar-ready" ]; then
  map_courier_new
  echo "Wine prefix $prefix is ready"
  exit 0
fi
rm -rf "$prefix"
mkdir -p "$(dirname "$prefix")"
work="$(dirname "$prefix")"
trap stop_wine_and_xvfb EXIT
start_xvfb "$work"
wineboot -i >"$work/wineboot.log" 2>&1 || { cat "$work/wineboot.log" >&2; fail "wineboot -i failed"; }
wineserver -w
[ -f "$prefix/system.reg" ] || fail "wineboot left no prefix in $prefix"
map_courier_new
touch "$prefix/.vorlindar-ready"
echo "Wine prefix $prefix created"
