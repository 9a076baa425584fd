#!/usr/bin/env bash
# desktop-entries.sh ENTRY...: each menu entry passes desktop-file-validate
# (no error, no warning, no hint), starts its program in a window, and says
# what the games menu needs.
set -euo pipefail
. "$(dirname "$0")/common.sh"
need desktop-file-validate
[ $# -gt 0 ] || fail "usage: desktop-entries.sh ENTRY..."
for entry in "$@"; do
  name=$(basename "$entry" .desktop)
  report=$(desktop-file-validate --no-hints "$entry" 2>&1) || fail "$entry: $report"
  [ -z "$report" ] || fail "$entry: $report"
  for line in "Type=Application" "Exec=$name --window" "TryExec=$name" "Icon=vorlindar" \
              "Terminal=false" "Categories=Game;AdventureGame;"; do
    grep -qxF "$line" "$entry" || fail "$entry lacks the line $line"
  done
done
echo "the entries are valid: $*"
