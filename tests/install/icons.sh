#!/usr/bin/env bash
# icons.sh ICONS-DIR: the committed pictures are the drawing: each PNG has its
# size and shows what vorlindar.svg renders to at that size, and the Windows
# .ico holds exactly the 16, 32, 48 and 256 pixel PNGs (tools/make-icons
# makes them all).
set -euo pipefail
. "$(dirname "$0")/common.sh"
[ $# -eq 1 ] || fail "usage: icons.sh ICONS-DIR"
icons="$1"
need rsvg-convert icotool identify compare
scratch
for size in 16 32 48 64 128 256; do
  png="$icons/vorlindar-$size.png"
  [ "$(identify -format '%wx%h' "$png")" = "${size}x$size" ] || fail "$png is not $size pixels"
  rsvg-convert --width "$size" --height "$size" "$icons/vorlindar.svg" >"$SCRATCH/$size.png"
  # A renderer of another version may round an edge pixel differently; a
  # changed drawing changes far more.
  differ=$(compare -metric AE -fuzz 10% "$png" "$SCRATCH/$size.png" null: 2>&1) || true
  [ "${differ%% *}" -le $((size * size / 100)) ] 2>/dev/null ||
    fail "$png is not the drawing at $size pixels ($differ pixels differ): run tools/make-icons"
done
mkdir "$SCRATCH/ico"
icotool --extract --output="$SCRATCH/ico" "$icons/vorlindar.ico"
sizes=$(icotool --list "$icons/vorlindar.ico" | sed 's/.*--width=\([0-9]*\).*/\1/' | tr '\n' ' ')
[ "$sizes" = "16 32 48 256 " ] || fail "the .ico holds the sizes $sizes"
for picture in "$SCRATCH/ico"/*.png; do
  size=$(identify -format '%w' "$picture")
  differ=$(compare -metric AE "$picture" "$icons/vorlindar-$size.png" null: 2>&1) || true
  [ "${differ%% *}" = 0 ] || fail "the .ico's $size pixel picture is not vorlindar-$size.png"
done
echo "the PNGs and the .ico are the drawing"
