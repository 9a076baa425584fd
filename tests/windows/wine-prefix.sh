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

if [ -f "$prefix/system.reg" ] && [ -f "$prefix/.vorlindar-ready" ]; then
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
touch "$prefix/.vorlindar-ready"
echo "Wine prefix $prefix created"
