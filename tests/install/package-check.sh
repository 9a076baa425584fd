#!/usr/bin/env bash
# package-check.sh DEB-DIR VERSION EXPECTED-LIST: the package's name, fields,
# computed dependencies and file list, and lintian's verdict (no error; every
# other tag is printed).
set -euo pipefail
. "$(dirname "$0")/common.sh"
[ $# -eq 3 ] || fail "usage: package-check.sh DEB-DIR VERSION EXPECTED-LIST"
out="$1" version="$2" list="$3"
need dpkg-deb lintian
arch=$(dpkg --print-architecture)
deb="$out/vorlindar_${version}_${arch}.deb"
[ -f "$deb" ] || fail "no $(basename "$deb") in $out (the package_build test makes it)"
scratch

field() { dpkg-deb --field "$deb" "$1"; }
[ "$(field Package)" = vorlindar ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version)"
[ "$(field Architecture)" = "$arch" ] || fail "Architecture: $(field Architecture)"
[ "$(field Section)" = games ] || fail "Section: $(field Section)"
[[ "$(field Maintainer)" == *" <"*@*">" ]] || fail "Maintainer: $(field Maintainer)"
[ -n "$(dpkg-deb --field "$deb" Description | sed -n 2p)" ] || fail "no long description"
depends=$(field Depends)
# The libraries the programs link, found by dpkg-shlibdeps, and the font.
for package in fonts-liberation libc6 libstdc++6 libx11-6 libxft2 libfontconfig1; do
  [[ ", $depends," == *", $package"[\ ,]* ]] || fail "Depends lacks $package: $depends"
done

{
  sed "s|@BINDIR@|games|; s|^|usr/|" "$list"
  echo usr/share/doc/vorlindar/changelog.gz
  echo usr/share/doc/vorlindar/copyright
} | LC_ALL=C sort >"$SCRATCH/expected"
dpkg-deb --fsys-tarfile "$deb" | tar -t | grep -v '/$' | sed 's|^\./||' | LC_ALL=C sort >"$SCRATCH/actual"
same_list "the package's files" "$SCRATCH/expected" "$SCRATCH/actual"
owners=$(dpkg-deb --contents "$deb" | awk '$2 != "root/root"')
[ -z "$owners" ] || fail "files not owned by root: $owners"

# By default lintian fails on errors only; run as root it says so, nothing more.
status=0
lintian --display-info --pedantic "$deb" >"$SCRATCH/lintian" 2>&1 || status=$?
cat "$SCRATCH/lintian"
grep -q '^E: ' "$SCRATCH/lintian" && fail "lintian reports errors"
[ $status -eq 0 ] || fail "lintian failed (exit code $status)"
echo "$(basename "$deb"): fields, dependencies and files as expected; no lintian error"
