#!/usr/bin/env bash
# install-tree.sh CMAKE BUILD-DIR EXPECTED-LIST BINDIR APPSTREAM-ID: `cmake --install` into
# a DESTDIR with the default prefix /usr/local must write exactly the expected
# files, all below the prefix, and the installed programs must start.
set -euo pipefail
. "$(dirname "$0")/common.sh"
[ $# -eq 5 ] || fail "usage: install-tree.sh CMAKE BUILD-DIR EXPECTED-LIST BINDIR APPSTREAM-ID"
cmake="$1" build="$2" list="$3" bindir="$4" appstream_id="$5"
scratch
prefix=/usr/local
DESTDIR="$SCRATCH/root" "$cmake" --install "$build" --prefix "$prefix" >"$SCRATCH/install.log"

sed "s|@BINDIR@|$bindir|; s|@APPSTREAM_ID@|$appstream_id|; s|^|${prefix#/}/|" "$list" | LC_ALL=C sort >"$SCRATCH/expected"
files_under "$SCRATCH/root" >"$SCRATCH/actual"
same_list "the installed files" "$SCRATCH/expected" "$SCRATCH/actual"
# Nothing but folders besides them, so nothing outside the prefix either.
outside=$(cd "$SCRATCH/root" && find . -mindepth 1 ! -type d -printf '%P\n' | grep -v "^${prefix#/}/" || true)
[ -z "$outside" ] || fail "written outside the prefix: $outside"

for program in vorlindar vorlindar-early; do
  exe="$SCRATCH/root$prefix/$bindir/$program"
  [ -x "$exe" ] || fail "$program is not executable"
  version=$("$exe" --version) || fail "$program --version failed"
  [[ "$version" == "$program "[0-9]*.[0-9]*.[0-9]* ]] || fail "$program --version said: $version"
done
for page in vorlindar vorlindar-early; do
  gzip -t "$SCRATCH/root$prefix/share/man/man6/$page.6.gz" || fail "$page.6.gz is not gzip"
done
echo "installed $(wc -l <"$SCRATCH/actual") files below $prefix, as expected"
