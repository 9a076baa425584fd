#!/usr/bin/env bash
# home-install.sh CMAKE SOURCE-DIR BUILD-DIR: an install into ~/.local, as
# `make install PREFIX=$HOME/.local` does it (its list of what it installed
# in a file of the test's own), with a home of the test's own:
# the programs land in ~/.local/bin and run from the PATH as the menu entries
# start them, `man` finds both pages beside them (no MANPATH), and `make
# uninstall` removes every file again and the folders it made below the
# prefix: the home holds only the empty ~/.local.
set -euo pipefail
. "$(dirname "$0")/common.sh"
[ $# -eq 3 ] || fail "usage: home-install.sh CMAKE SOURCE-DIR BUILD-DIR"
cmake="$1" source="$2" build="$3"
need man make
scratch
export HOME="$SCRATCH/home"
mkdir -p "$HOME"
prefix="$HOME/.local"
# make install's own step, with a list of the test's own: the build tree's
# list is a developer's own make install's.
installed="$SCRATCH/installed.txt"
"$cmake" -DBUILD="$build" -DLIST="$installed" -DCMAKE_INSTALL_PREFIX="$prefix" \
  -P "$source/packaging/install-recorded.cmake" >"$SCRATCH/install.log" ||
  { cat "$SCRATCH/install.log" >&2; fail "the install failed"; }
for program in vorlindar vorlindar-early; do
  [ -x "$prefix/bin/$program" ] || fail "no $prefix/bin/$program (installed: $(files_under "$prefix" | tr '\n' ' '))"
  [ ! -e "$prefix/games/$program" ] || fail "$program also went to games"
  found=$(env -u MANPATH PATH="$prefix/bin:/usr/bin:/bin" sh -c "command -v $program") ||
    fail "$program is not found on the PATH"
  [ "$found" = "$prefix/bin/$program" ] || fail "$program found at $found"
  page=$(env -u MANPATH PATH="$prefix/bin:/usr/bin:/bin" man -w "$program" 2>&1) ||
    fail "man does not find the page of $program: $page"
  [ "$page" = "$prefix/share/man/man6/$program.6.gz" ] || fail "man finds $page for $program"
  entry="$prefix/share/applications/$program.desktop"
  try=$(sed -n 's/^TryExec=//p' "$entry")
  env PATH="$prefix/bin:/usr/bin:/bin" sh -c "command -v $try" >/dev/null ||
    fail "the menu entry's TryExec=$try is not found, so the menu would hide it"
done
echo "installed into $prefix: programs in bin on the PATH, man finds their pages"

make -C "$source" --no-print-directory uninstall BUILD="$build" INSTALLED="$installed" >"$SCRATCH/uninstall.log" 2>&1 ||
  { cat "$SCRATCH/uninstall.log" >&2; fail "make uninstall failed"; }
left=$(cd "$HOME" && find . -mindepth 1 -printf '%P\n')
[ "$left" = .local ] || fail "left in the home after make uninstall (the prefix .local stays): $left"
echo "make uninstall removed all of it: $(tail -n 1 "$SCRATCH/uninstall.log")"
