#!/usr/bin/env bash
# package-root.sh DEB-DIR VERSION DATA-DIR [X11-CLOSE]: the package installed
# with dpkg into an empty root of its own, as on a fresh machine; both
# installed programs play a piped session whose transcript equals the
# build's; the menu entry's command opens the game's window (under Xvfb, when
# it and xdotool are there) and closing it ends the game; then the package is
# removed and the root holds nothing of it. apt-get, asked to simulate, finds
# every dependency.
set -euo pipefail
. "$(dirname "$0")/common.sh"
[ $# -ge 3 ] || fail "usage: package-root.sh DEB-DIR VERSION DATA-DIR [X11-CLOSE]"
out="$1" version="$2" data="$3" x11_close="${4:-}"
need dpkg
deb="$out/vorlindar_${version}_$(dpkg --print-architecture).deb"
[ -f "$deb" ] || fail "no $(basename "$deb") in $out (the package_build test makes it)"
scratch
root="$SCRATCH/root"
admin="$root/var/lib/dpkg"
mkdir -p "$admin/info" "$admin/updates" "$admin/triggers"
: >"$admin/status"
# The root has none of the libraries the package depends on: they are the
# host's, and apt-get checks them below. No maintainer script runs.
dpkg_root() { dpkg --root="$root" --force-not-root --force-depends --log=/dev/null "$@"; }
dpkg_root --install "$deb" >"$SCRATCH/dpkg-install.log" 2>&1 ||
  { cat "$SCRATCH/dpkg-install.log" >&2; fail "dpkg could not install the package"; }
[ "$(dpkg_root --status vorlindar | sed -n 's/^Status: //p')" = "install ok installed" ] ||
  fail "dpkg does not list vorlindar as installed"

# Sessions of both programs, with their transcripts.
for pair in "vorlindar gear" "vorlindar attack" "vorlindar-early early_session"; do
  set -- $pair
  program="$1" session="$2"
  env -u DISPLAY "$root/usr/games/$program" --console <"$data/$session.in" >"$SCRATCH/out" \
    2>"$SCRATCH/err" || true
  cmp "$SCRATCH/out" "$data/$session.expected" ||
    fail "installed $program: the transcript of $session differs from $session.expected"
  [ ! -s "$SCRATCH/err" ] || { cat "$SCRATCH/err" >&2; fail "installed $program wrote to stderr"; }
done
echo "the installed programs play the sessions byte for byte"

# The menu entry's command, found on the PATH as the desktop finds it. With
# no display it must say so and fail; with one (Xvfb), it opens the window.
exec_line=$(sed -n 's/^Exec=//p' "$root/usr/share/applications/vorlindar.desktop")
[ -n "$exec_line" ] || fail "the menu entry has no Exec line"
# menu_command [ENV-OPTION...]: runs it as a menu would, without a terminal.
menu_command() { env "$@" PATH="$root/usr/games:$PATH" sh -c "exec $exec_line" </dev/null; }
status=0
menu_command -u DISPLAY >/dev/null 2>"$SCRATCH/err" || status=$?
[ $status -eq 1 ] ||
  fail "the menu entry's command without a display: exit $status, $(cat "$SCRATCH/err")"
if grep -q 'this build has no window front end' "$SCRATCH/err"; then
  echo "this build has no window front end: the menu entry's command says so"
elif ! grep -q 'cannot open the X display' "$SCRATCH/err"; then
  fail "the menu entry's command without a display said: $(cat "$SCRATCH/err")"
elif command -v Xvfb >/dev/null && command -v xdotool >/dev/null && [ -n "$x11_close" ]; then
  offset=$(grep -a -b -m 1 '^>' "$data/gear.expected" | cut -d: -f1)
  { head -c "$offset" "$data/gear.expected"; printf '\nPress Enter to quit...'; } >"$SCRATCH/expected"
  Xvfb -displayfd 5 -screen 0 1024x768x24 -nolisten tcp 5>"$SCRATCH/display" \
    >"$SCRATCH/xvfb.log" 2>&1 &
  xvfb=$!
  trap 'kill $xvfb 2>/dev/null; rm -rf "$SCRATCH"' EXIT
  for _ in $(seq 1 300); do [ -s "$SCRATCH/display" ] && break; sleep 0.1; done
  [ -s "$SCRATCH/display" ] || fail "Xvfb did not start"
  export DISPLAY=":$(tr -d '\n' <"$SCRATCH/display")"
  # A goblin may arrive on a slow machine before the close: then again.
  for attempt in 1 2 3; do
    menu_command >"$SCRATCH/window-out" 2>"$SCRATCH/window-err" &
    game=$!
    window=$(timeout 60 xdotool search --sync --onlyvisible --name '^vorlindar$' | head -n 1) ||
      fail "the menu entry's command opened no window: $(cat "$SCRATCH/window-err")"
    "$x11_close" "$window"
    status=0
    wait $game || status=$?
    [ $status -eq 0 ] || fail "closing the window ended the game with exit code $status"
    cmp -s "$SCRATCH/window-out" "$SCRATCH/expected" && break
    grep -q 'wanders into the room' "$SCRATCH/window-out" && [ $attempt -lt 3 ] && continue
    fail "the window's transcript is not the opening scene: $(cat -v "$SCRATCH/window-out")"
  done
  unset DISPLAY
  echo "the menu entry's command ($exec_line) opens the window; closing it ends the game"
else
  echo "no Xvfb, xdotool or x11_close: the menu entry's command was run without a display only"
fi

dpkg_root --purge vorlindar >"$SCRATCH/dpkg-remove.log" 2>&1 ||
  { cat "$SCRATCH/dpkg-remove.log" >&2; fail "dpkg could not remove the package"; }
left=$(cd "$root" && find . -mindepth 1 -path ./var -prune -o -print)
[ -z "$left" ] || fail "left behind after removal: $left"
left=$(cd "$admin" && find info -type f -name 'vorlindar*')
[ -z "$left" ] || fail "dpkg's records of the package remain: $left"
echo "removed cleanly"

# apt-get resolves the package's dependencies from the host's lists, as
# `apt-get install ./vorlindar_*.deb` would on a clean machine.
if command -v apt-get >/dev/null; then
  apt-get --simulate --no-install-recommends install "$deb" >"$SCRATCH/apt.log" 2>&1 ||
    { cat "$SCRATCH/apt.log" >&2; fail "apt-get cannot install the package"; }
  grep -E '^(Inst|Conf) vorlindar ' "$SCRATCH/apt.log" || fail "apt-get would not install vorlindar"
fi
