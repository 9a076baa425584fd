#!/usr/bin/env bash
# wine-stdout-live.sh PREFIX WORK EXE NAME NATIVE: the Windows program's
# standard output as a reader sees it while the game runs.
#
# With standard output on a file, and then on a pipe, the line "x" is typed
# into the window: before the next key, the file (or what the pipe's reader
# got) must hold everything the Linux build NATIVE prints for that line up to
# its closing prompt, while the program is still running. Escape then ends the
# run, with status 27 and the whole of NATIVE's output.
#
# With standard output on a pipe whose reader goes after 10 bytes, the
# program must end by itself, with status 1 and "NAME: standard output:
# Broken pipe" on standard error, as SIGPIPE ends the Linux build.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/wine-common.sh"

[ $# -eq 5 ] || fail "usage: wine-stdout-live.sh PREFIX WORK EXE NAME NATIVE"
prefix="$1" work="$2" exe="$3" name="$4" native="$5"
need_wine
need_program "$exe" "$prefix"
[ -x "$native" ] || fail "no Linux build at $native"
mkdir -p "$work"
work="$(cd "$work" && pwd)"
wine_env "$prefix"
trap stop_wine_and_xvfb EXIT
start_xvfb "$work"

printf 'x\n' | "$native" --console >"$work/native.out" 2>/dev/null || true
farewell=$'\nPress Enter to quit...'
[ "$(tail -c ${#farewell} "$work/native.out")" = "$farewell" ] || fail "the Linux build gave no closing prompt"
head -c $(($(wc -c <"$work/native.out") - ${#farewell})) "$work/native.out" >"$work/answered"
printf '\n' >"$work/stdin"

PID=""
find_game_window() {
  local i window=""
  for i in $(seq 1 600); do
    window=$(xdotool search --onlyvisible --name '^vorlindar$' 2>/dev/null | head -n 1) || true
    if [ -n "$window" ]; then
      echo "$window"
      return 0
    fi
    kill -0 "$PID" 2>/dev/null || fail "the program ended before its window appeared"
    sleep 0.2
  done
  fail "no window appeared"
}

# live OUT: types the line while the game writes to OUT (a file that the
# game or a pipe's reader fills), and checks OUT while it still runs.
live() {
  local out="$1" window i status=0
  window=$(find_game_window)
  timeout 60 xdotool windowfocus --sync "$window" || fail "the window did not take the keyboard focus"
  xdotool type --delay 2 x
  xdotool key Return
  for i in $(seq 1 300); do
    cmp -s "$work/answered" "$out" && break
    sleep 0.1
  done
  if ! cmp -s "$work/answered" "$out"; then
    diff <(cat -A "$work/answered") <(cat -A "$out") || true
    fail "while the game ran, $(basename "$out") did not hold the answer to the line typed"
  fi
  kill -0 "$PID" 2>/dev/null || fail "the program had ended before the answer was seen"
  xdotool key Escape
  wait "$PID" || status=$?
  PID=""
  [ "$status" -eq 27 ] || fail "exit status $status after Escape, expected 27: $(cat "$work/stderr")"
  [ ! -s "$work/stderr" ] || fail "standard error: $(cat "$work/stderr")"
}

# Standard output on a file.
rm -f "$work/file.out"
wine "$exe" <"$work/stdin" >"$work/file.out" 2>"$work/stderr" &
PID=$!
live "$work/file.out"
cmp "$work/native.out" "$work/file.out" || fail "the file is not the Linux build's output"
echo "a file: the answer was there while the game ran"

# Standard output on a pipe.
rm -f "$work/pipe" "$work/pipe.out"
mkfifo "$work/pipe"
cat <"$work/pipe" >"$work/pipe.out" &
reader=$!
wine "$exe" <"$work/stdin" >"$work/pipe" 2>"$work/stderr" &
PID=$!
live "$work/pipe.out"
wait "$reader"
cmp "$work/native.out" "$work/pipe.out" || fail "the pipe's reader did not get the Linux build's output"
echo "a pipe: the answer was there while the game ran"

# A pipe whose reader goes.
rm -f "$work/pipe"
mkfifo "$work/pipe"
head -c 10 <"$work/pipe" >/dev/null &
wine "$exe" </dev/null >"$work/pipe" 2>"$work/stderr" &
PID=$!
status=124
for i in $(seq 1 600); do
  if ! kill -0 "$PID" 2>/dev/null; then
    status=0
    wait "$PID" || status=$?
    break
  fi
  sleep 0.1
done
[ "$status" -ne 124 ] || fail "the program played on after its reader had gone"
[ "$status" -eq 1 ] || fail "exit status $status after the reader went, expected 1"
want="$name: standard output: Broken pipe"
[ "$(cat "$work/stderr")" = "$want" ] || fail "standard error: $(cat -A "$work/stderr"), not: $want"
echo "a pipe whose reader went: ended with status 1 and \"$want\""
