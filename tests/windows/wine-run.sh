#!/usr/bin/env bash
# wine-run.sh: run a Windows program that needs no typing under Wine and Xvfb
# in its own directory, and check that it exits with 0.
#
#   --prefix DIR           the test run's Wine prefix (made by wine-prefix.sh)
#   --work DIR             the program's current directory and where its
#                          standard output and error are kept
#   --exe FILE             the .exe to run
#   --stdout-equals NAME   standard output must equal the file NAME that the
#                          program wrote in its directory
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/wine-common.sh"

prefix="" work="" exe="" equals=""
while [ $# -gt 0 ]; do
  case "$1" in
    --prefix) prefix="$2"; shift 2 ;;
    --work) work="$2"; shift 2 ;;
    --exe) exe="$2"; shift 2 ;;
    --stdout-equals) equals="$2"; shift 2 ;;
    *) fail "unknown argument $1" ;;
  esac
done
[ -n "$prefix" ] && [ -n "$work" ] && [ -n "$exe" ] || fail "missing arguments"

need_wine
need_program "$exe" "$prefix"

mkdir -p "$work"
work="$(cd "$work" && pwd)"
wine_env "$prefix"
trap stop_wine_and_xvfb EXIT
start_xvfb "$work"
rc=0
(cd "$work" && timeout 600 wine "$exe" >"$work/stdout" 2>"$work/stderr") || rc=$?
stop_wine_and_xvfb
cat "$work/stderr"
[ $rc -eq 0 ] || fail "$(basename "$exe") exited with $rc"
if [ -n "$equals" ]; then
  cmp "$work/$equals" "$work/stdout" || fail "standard output differs from $equals"
  echo "standard output equals $equals ($(wc -c <"$work/stdout") bytes)"
fi
