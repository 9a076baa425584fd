#!/usr/bin/env bash
# icons.sh ICONS-DIR: the committed pictures are the drawing: each PNG has its
# size and shows what vorlindar.svg renders to at that size, and the Windows
# .ico holds exactly the 16, 32, 48 and 256 pixel PNGs, and the X11 window's
# icon the 16, 32 and 48 pixel ones (tools/make-icons makes them all).
set -euo pipefail
. "$(dirname "$0")/common.sh"
[ $# -eq 1 ] || fail "usage: icons.sh ICONS-DIR"
icons="$1"
need rsvg-convert icotool identify compare convert od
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
# The X11 window's icon is the 16, 32 and 48 pixel PNGs.
source_dir="$(cd "$(dirname "$0")/../.." && pwd)"
"$source_dir/tools/window-icon-data" "$icons"/vorlindar-{16,32,48}.png >"$SCRATCH/window_icon.inc"
cmp -s "$SCRATCH/window_icon.inc" "$source_dir/platform/x11/window_icon.inc" ||
  fail "platform/x11/window_icon.inc is not the 16, 32 and 48 pixel PNGs: run tools/make-icons"
echo "the PNGs, the .ico and the window's icon are the drawing"
