#!/usr/bin/env bash
# wine-session.sh: run one of the Windows programs under Wine and Xvfb, play a
# session into its window as a player would, and check what it printed.
#
#   --prefix DIR     the test run's Wine prefix (made by wine-prefix.sh)
#   --work DIR       where this run keeps its files (stdout, stderr, logs)
#   --exe FILE       the .exe to run
#   --title TEXT     the window's caption
#   --type FILE      lines to type into the window, each followed by Enter
#   --expect FILE    standard output must equal FILE byte for byte
#   --expect-native EXE  standard output must equal what the Linux build EXE
#                    prints for the same lines in its console front end
#   --close          end the run by closing the window from outside, as its
#                    close button does; standard input is then closed, the
#                    exit code must be 0 and standard output must be the text
#                    of --opening-of before its first echoed command, then
#                    "\nPress Enter to quit..."
#   --opening-of FILE  the transcript whose opening the closed run must show
#   --escape         end the session with Escape after its last line instead
#
# The close is sent by the program named in $X11_CLOSE (x11_close.c).
#
# A session whose last line is the quit command (any abbreviation of it) ends
# by itself; standard input then holds one line end, for the read that ends
# the program. Any other session is ended by Alt+F4 after its last line: the
# keyboard's way to the window's close, which as a key arrives after every
# key typed before it (a close from the window manager could overtake them).
# Standard input is then closed and the exit code must be 0. With --escape
# the session ends with the Escape key instead, and standard input holds one
# line end.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/wine-common.sh"

prefix="" work="" exe="" title="" script="" expect="" native="" close=0 escape=0 opening_of=""
while [ $# -gt 0 ]; do
  case "$1" in
    --prefix) prefix="$2"; shift 2 ;;
    --work) work="$2"; shift 2 ;;
    --exe) exe="$2"; shift 2 ;;
    --title) title="$2"; shift 2 ;;
    --type) script="$2"; shift 2 ;;
    --expect) expect="$2"; shift 2 ;;
    --expect-native) native="$2"; shift 2 ;;
    --close) close=1; shift ;;
    --escape) escape=1; shift ;;
    --opening-of) opening_of="$2"; shift 2 ;;
    *) fail "unknown argument $1" ;;
  esac
done
[ -n "$prefix" ] && [ -n "$work" ] && [ -n "$exe" ] && [ -n "$title" ] || fail "missing arguments"

need_wine
need_program "$exe" "$prefix"
[ -z "$script" ] || [ -f "$script" ] || fail "no input script $script"
[ -z "$expect" ] || [ -f "$expect" ] || fail "no expected transcript $expect"

# The programs take a few seconds at most; these bounds only stop a hung run
# (a message box nobody answers, a window that never shows).
WINDOW_TIMEOUT=120
EXIT_TIMEOUT=120

mkdir -p "$work"
if [ -n "$native" ]; then
  [ -x "$native" ] || fail "no Linux build at $native"
  [ -n "$script" ] || fail "--expect-native needs --type"
  # Its exit code is the wParam of the last message it took (13 after quit):
  # only a death by signal is a failure.
  native_status=0
  "$native" --console <"$script" >"$work/native.expected" 2>"$work/native.stderr" ||
    native_status=$?
  [ "$native_status" -lt 128 ] ||
    fail "the Linux build failed on $script: $(cat "$work/native.stderr")"
  expect="$work/native.expected"
  echo "expected output: $native --console < $(basename "$script")"
fi
wine_env "$prefix"
trap stop_wine_and_xvfb EXIT

WINE_PID=""

start_program() {
  local stdin_file="$1"
  rm -f "$work/stdout" "$work/stderr"
  wine "$exe" <"$stdin_file" >"$work/stdout" 2>"$work/stderr" &
  WINE_PID=$!
}

# wait_exit SECONDS: the program's exit code, or 124 when it is still running.
wait_exit() {
  local limit=$(($1 * 10)) i rc
  for i in $(seq 1 "$limit"); do
    if ! kill -0 "$WINE_PID" 2>/dev/null; then
      rc=0
      wait "$WINE_PID" || rc=$?
      WINE_PID=""
      return $rc
    fi
    sleep 0.1
  done
  return 124
}

# find_window: wait for the program's window; sets WINDOW_ID.
WINDOW_ID=""
find_window() {
  local i
  for i in $(seq 1 $((WINDOW_TIMEOUT * 5))); do
    WINDOW_ID=$(xdotool search --onlyvisible --name "^${title}\$" 2>/dev/null | head -n 1) || true
    [ -z "$WINDOW_ID" ] || return 0
    if ! kill -0 "$WINE_PID" 2>/dev/null; then
      show_output
      fail "the program ended before its window \"$title\" appeared"
    fi
    sleep 0.2
  done
  abandon_program
  show_output
  fail "no window \"$title\" appeared within ${WINDOW_TIMEOUT}s"
}

show_output() {
  echo "--- standard output (as cat -A shows it):"
  cat -A "$work/stdout" 2>/dev/null || true
  echo
  echo "--- standard error:"
  cat "$work/stderr" 2>/dev/null || true
  echo "---"
}

abandon_program() {
  if [ -n "$WINE_PID" ]; then
    kill "$WINE_PID" 2>/dev/null || true
    wait "$WINE_PID" 2>/dev/null || true
    WINE_PID=""
  fi
  wineserver -k >/dev/null 2>&1 || true
}

check_no_error_report() {
  if grep -q -a '^   Error!$' "$work/stderr"; then
    show_output
    fail "the program reported an error on standard error"
  fi
}

# compare EXPECTED-FILE: standard output against it, byte for byte.
compare() {
  if cmp -s "$1" "$work/stdout"; then
    echo "standard output equals $(basename "$1") byte for byte ($(wc -c <"$1") bytes)"
    return 0
  fi
  echo "standard output differs from $1:"
  cmp "$1" "$work/stdout" || true
  diff <(cat -A "$1") <(cat -A "$work/stdout") || true
  show_output
  return 1
}

# A session that ran so long that a goblin came wandering in cannot be
# compared with a transcript made without one; it is played again.
GOBLIN_ARRIVAL="wanders into the room."

# ends_by_quit FILE: whether the last line that holds a word starts with an
# abbreviation of "quit", the first verb of both command tables.
ends_by_quit() {
  local verb
  verb=$(grep -v '^[[:space:]]*$' "$1" | tail -n 1 | awk '{ print $1 }')
  [ -n "$verb" ] && [ "${verb}" = "$(printf '%s' quit | head -c ${#verb})" ]
}

play_session() {
  local attempt start typed line rc stdin_file quits=0
  if [ $escape -eq 1 ] || ends_by_quit "$script"; then
    quits=1
    printf '\n' >"$work/stdin"
    stdin_file="$work/stdin"
  else
    stdin_file=/dev/null
  fi
  for attempt in 1 2 3; do
    start_xvfb "$work"
    start_program "$stdin_file"
    find_window
    if ! timeout 60 xdotool windowfocus --sync "$WINDOW_ID"; then
      abandon_program
      show_output
      fail "the window \"$title\" did not take the keyboard focus"
    fi
    start=$(date +%s%N)
    while IFS= read -r line || [ -n "$line" ]; do
      [ -z "$line" ] || xdotool type --delay 2 -- "$line"
      xdotool key Return
    done <"$script"
    if [ $escape -eq 1 ]; then
      xdotool key Escape
    elif [ $quits -eq 0 ]; then
      xdotool key alt+F4
    fi
    typed=$(( ($(date +%s%N) - start) / 1000000 ))
    echo "attempt $attempt: typed $(wc -l <"$script") lines in ${typed} ms"
    rc=0
    wait_exit "$EXIT_TIMEOUT" || rc=$?
    if [ $rc -eq 124 ]; then
      show_output
      abandon_program
      fail "the program did not end within ${EXIT_TIMEOUT}s of the last line"
    fi
    echo "exit code $rc"
    stop_wine_and_xvfb
    check_no_error_report
    if [ $quits -eq 0 ] && [ $rc -ne 0 ]; then
      show_output
      fail "exit code $rc after the window was closed, expected 0"
    fi
    if grep -q -a -F "$GOBLIN_ARRIVAL" "$work/stdout" && ! grep -q -a -F "$GOBLIN_ARRIVAL" "$expect"; then
      echo "a goblin arrived during the session (it took too long): playing it again"
      continue
    fi
    compare "$expect" || fail "standard output is not the expected transcript"
    return 0
  done
  show_output
  fail "every attempt took so long that a goblin arrived"
}

close_session() {
  local rc=124 try offset
  [ -n "$opening_of" ] || fail "--close needs --opening-of"
  # The opening is what the transcript holds before its first echoed line.
  offset=$(grep -a -b -m 1 '^>' "$opening_of" | cut -d: -f1)
  [ -n "$offset" ] || fail "$opening_of echoes no command"
  { head -c "$offset" "$opening_of"; printf '\nPress Enter to quit...'; } >"$work/expected-closed"
  start_xvfb "$work"
  start_program /dev/null
  find_window
  for try in 1 2 3; do
    # A close sent while Wine is still setting the window up can be lost;
    # ask again until the program ends.
    "$X11_CLOSE" "$WINDOW_ID" 2>/dev/null || true
    rc=0
    wait_exit 20 || rc=$?
    [ $rc -eq 124 ] || break
  done
  if [ $rc -eq 124 ]; then
    show_output
    abandon_program
    fail "the program did not end after its window was closed"
  fi
  echo "exit code $rc"
  stop_wine_and_xvfb
  check_no_error_report
  [ $rc -eq 0 ] || { show_output; fail "exit code $rc after closing the window, expected 0"; }
  compare "$work/expected-closed" || fail "standard output is not the opening followed by the closing prompt"
}

if [ $close -eq 1 ]; then
  [ -n "${X11_CLOSE:-}" ] || skip "the x11_close helper was not built (Xlib was not found)"
  [ -x "$X11_CLOSE" ] || fail "no x11_close helper at $X11_CLOSE"
  close_session
else
  [ -n "$script" ] && [ -n "$expect" ] || fail "a session needs --type and --expect"
  play_session
fi
