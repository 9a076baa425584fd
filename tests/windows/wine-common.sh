# Shared pieces of the Wine test scripts; sourced, never run.
#
# A test run keeps one Wine prefix under the build directory. Each test starts
# its own Xvfb, runs its program in that prefix and stops the prefix's
# wineserver at the end, so that the next test starts on a fresh display.

SKIP=77

skip() {
  echo "SKIPPED: $*"
  exit $SKIP
}

fail() {
  echo "FAILED: $*" >&2
  exit 1
}

need_wine() {
  local tool
  for tool in wine wineserver Xvfb xdotool; do
    command -v "$tool" >/dev/null 2>&1 ||
      skip "$tool is not installed (make test installs Wine, Xvfb and xdotool as root)"
  done
}

# need_program EXE PREFIX: the cross-built program and the run's Wine prefix,
# or the reason why not (a skip where the cross compiler is missing).
need_program() {
  if [ ! -f "$1" ]; then
    command -v i686-w64-mingw32-g++ >/dev/null 2>&1 ||
      skip "the 32-bit Windows cross compiler is not installed, so $(basename "$1") was not built"
    fail "$1 was not built"
  fi
  [ -f "$2/.vorlindar-ready" ] || fail "no Wine prefix at $2 (the wine_prefix test makes it)"
}

wine_env() {
  # Wine takes only an absolute prefix.
  case "$1" in
    /*) export WINEPREFIX="$1" ;;
    *) export WINEPREFIX="$PWD/$1" ;;
  esac
  # Wine wants a home; CI may run without one.
  export HOME="${HOME:-$(dirname "$WINEPREFIX")}"
  export WINEARCH=win32
  export WINEDEBUG=-all
  # No Mono or Gecko install dialogs: the programs need neither.
  export WINEDLLOVERRIDES="mscoree,mshtml="
  unset WINELOADERNOEXEC
}

XVFB_PID=""

# start_xvfb WORKDIR: a fresh X server on a free display; sets DISPLAY.
start_xvfb() {
  local work="$1" displayfile="$1/xvfb.display" i
  rm -f "$displayfile"
  Xvfb -displayfd 5 -screen 0 1024x768x24 -nolisten tcp -noreset \
    5>"$displayfile" >"$work/xvfb.log" 2>&1 &
  XVFB_PID=$!
  for i in $(seq 1 300); do
    if [ -s "$displayfile" ]; then
      export DISPLAY=":$(tr -d '\n' <"$displayfile")"
      return 0
    fi
    kill -0 "$XVFB_PID" 2>/dev/null || break
    sleep 0.1
  done
  cat "$work/xvfb.log" >&2
  fail "Xvfb did not start"
}

stop_wine_and_xvfb() {
  if [ -n "${WINEPREFIX:-}" ]; then
    wineserver -k >/dev/null 2>&1 || true
  fi
  if [ -n "$XVFB_PID" ]; then
    kill "$XVFB_PID" 2>/dev/null || true
    wait "$XVFB_PID" 2>/dev/null || true
    XVFB_PID=""
  fi
}
