#!/usr/bin/env bash
# wine-stdout-full.sh PREFIX WORK EXE NAME: the Windows program with its
# standard output on /dev/full, ended by Escape in its window, must say once
# on standard error "NAME: standard output: No space left on device" and exit
# with status 1; with standard output on a file, the same run says nothing and
# exits with Escape's 27.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/wine-common.sh"

[ $# -eq 4 ] || fail "usage: wine-stdout-full.sh PREFIX WORK EXE NAME"
prefix="$1" work="$2" exe="$3" name="$4"
need_wine
[ -f "$exe" ] || skip "$(basename "$exe") was not built"
[ -f "$prefix/.vorlindar-ready" ] || fail "no Wine prefix at $prefix (the wine_prefix test makes it)"
mkdir -p "$work"
wine_env "$prefix"
trap stop_wine_and_xvfb EXIT
start_xvfb "$work"

# run_to_escape OUT: the exit status of a run with standard output on OUT.
run_to_escape() {
  local pid window="" i rc=0
  wine "$exe" </dev/null >"$1" 2>"$work/stderr" &
  pid=$!
  for i in $(seq 1 300); do
    window=$(xdotool search --onlyvisible --name '^vorlindar$' 2>/dev/null | head -n 1) || true
    [ -z "$window" ] || break
    kill -0 "$pid" 2>/dev/null || fail "the program ended before its window appeared"
    sleep 0.2
  done
  [ -n "$window" ] || fail "no window appeared"
  xdotool windowactivate --sync "$window" >/dev/null 2>&1 || true
  xdotool key --window "$window" Escape
  wait "$pid" || rc=$?
  return $rc
}

status=0
run_to_escape /dev/full || status=$?
[ "$status" -eq 1 ] || fail "exit status $status with standard output on /dev/full: $(cat "$work/stderr")"
want="$name: standard output: No space left on device"
[ "$(cat "$work/stderr")" = "$want" ] || fail "standard error: $(cat -A "$work/stderr"), not: $want"

status=0
run_to_escape "$work/stdout" || status=$?
[ "$status" -eq 27 ] || fail "exit status $status with standard output on a file"
[ ! -s "$work/stderr" ] || fail "standard error with standard output on a file: $(cat "$work/stderr")"
tail -c 23 "$work/stdout" | grep -q 'Press Enter to quit' || fail "the transcript has no teardown"
echo "standard output on /dev/full reported, on a file not"
