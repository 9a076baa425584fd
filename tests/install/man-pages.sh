#!/usr/bin/env bash
# man-pages.sh PAGE VERB...: the page renders at 80 columns without a single
# warning from man or groff, has the sections a user looks for, and names
# every verb of its program.
set -euo pipefail
. "$(dirname "$0")/common.sh"
need man
[ $# -gt 1 ] || fail "usage: man-pages.sh PAGE VERB..."
page="$1"
shift
scratch
MANWIDTH=80 LC_ALL=C.UTF-8 MAN_KEEP_FORMATTING= man --warnings -l "$page" \
  >"$SCRATCH/text" 2>"$SCRATCH/warnings" || fail "man could not render $page"
if [ -s "$SCRATCH/warnings" ]; then
  cat "$SCRATCH/warnings" >&2
  fail "rendering $page gave warnings"
fi
col -b <"$SCRATCH/text" >"$SCRATCH/plain"
for section in NAME SYNOPSIS DESCRIPTION OPTIONS COMMANDS KEYS FILES "EXIT STATUS" EXAMPLES; do
  grep -qx "$section" "$SCRATCH/plain" || fail "$page has no section $section"
done
for option in --console --window --help -h --version; do
  grep -q -- "$option" "$SCRATCH/plain" || fail "$page does not name $option"
done
for verb in "$@"; do
  grep -qw -- "$verb" "$SCRATCH/plain" || fail "$page does not name the verb $verb"
done
too_long=$(awk 'length > 80' "$SCRATCH/plain")
[ -z "$too_long" ] || fail "$page has lines over 80 columns: $too_long"
echo "$(basename "$page") renders cleanly and names its $# verbs"
