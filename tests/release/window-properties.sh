#!/usr/bin/env bash
# window-properties.sh X11-CLOSE PROGRAM CLASS...: each program's window, as
# the window manager reads it: WM_CLASS is the program's own (its name and
# CLASS, the StartupWMClass of its menu entry), and _NET_WM_ICON holds the
# game's icon at 16, 32 and 48 pixels. Runs under an Xvfb of its own.
set -euo pipefail
. "$(dirname "$0")/common.sh"
[ $# -ge 3 ] && [ $(( ($# - 1) % 2 )) -eq 0 ] || fail "usage: window-properties.sh X11-CLOSE PROGRAM CLASS..."
x11_close="$1"
shift
need Xvfb xdotool xprop
[ -x "$x11_close" ] || skip "the x11_close helper was not built (Xlib was not found)"
scratch
Xvfb -displayfd 5 -screen 0 1024x768x24 -nolisten tcp 5>"$SCRATCH/display" >"$SCRATCH/xvfb.log" 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; rm -rf "$SCRATCH"' EXIT
for _ in $(seq 1 300); do [ -s "$SCRATCH/display" ] && break; sleep 0.1; done
[ -s "$SCRATCH/display" ] || fail "Xvfb did not start"
export DISPLAY=":$(tr -d '\n' <"$SCRATCH/display")"

while [ $# -gt 0 ]; do
  program="$1" class="$2"
  shift 2
  name=$(basename "$program")
  "$program" --window </dev/null >"$SCRATCH/out" 2>"$SCRATCH/err" &
  game=$!
  window=$(timeout 60 xdotool search --sync --onlyvisible --name '^vorlindar$' | head -n 1) ||
    fail "$name opened no window: $(cat "$SCRATCH/err")"
  got=$(xprop -id "$window" WM_CLASS)
  [ "$got" = "WM_CLASS(STRING) = \"$name\", \"$class\"" ] || fail "$name: $got"
  # width, height and the pixels of each picture, one after the other, as
  # numbers (by default xprop draws the pictures as text)
  xprop -id "$window" -notype -f _NET_WM_ICON 32c ' = $0+\n' _NET_WM_ICON |
    sed 's/^_NET_WM_ICON = //' | tr -d ' ' | tr ',' '\n' \
    >"$SCRATCH/icon"
  at=1 sizes=""
  total=$(wc -l <"$SCRATCH/icon")
  while [ "$at" -lt "$total" ]; do
    width=$(sed -n "${at}p" "$SCRATCH/icon") height=$(sed -n "$((at + 1))p" "$SCRATCH/icon")
    [ "$width" -gt 0 ] 2>/dev/null || fail "$name: _NET_WM_ICON is not pictures: $(head -c 200 "$SCRATCH/icon")"
    sizes="$sizes ${width}x$height"
    at=$((at + 2 + width * height))
  done
  [ "$sizes" = " 16x16 32x32 48x48" ] && [ "$at" -eq $((total + 1)) ] ||
    fail "$name: _NET_WM_ICON holds$sizes ($total values)"
  "$x11_close" "$window"
  wait $game || true
  echo "$name: WM_CLASS \"$name\", \"$class\"; _NET_WM_ICON$sizes"
done
