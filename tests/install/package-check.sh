#!/usr/bin/env bash
# package-check.sh DEB-DIR VERSION EXPECTED-LIST APPSTREAM-ID: the package's name, fields,
# computed dependencies and file list, hardening-check's verdict on both
# programs, and lintian's (no error and no hardening tag; every other tag is
# printed).
set -euo pipefail
. "$(dirname "$0")/common.sh"
[ $# -eq 4 ] || fail "usage: package-check.sh DEB-DIR VERSION EXPECTED-LIST APPSTREAM-ID"
out="$1" version="$2" list="$3" appstream_id="$4"
need dpkg-deb lintian hardening-check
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
[[ "$(field Homepage)" == https://* ]] || fail "Homepage: $(field Homepage)"
[ -n "$(dpkg-deb --field "$deb" Description | sed -n 2p)" ] || fail "no long description"
depends=$(field Depends)
# The font, and the package of every shared library the programs link (what
# dpkg-shlibdeps found), by the host's own records.
dpkg-deb --extract "$deb" "$SCRATCH/tree"
# The libraries each program names itself (not what those in turn need),
# where the loader finds them.
needed=$(for program in "$SCRATCH"/tree/usr/games/*; do
  sonames=$(objdump -p "$program" | awk '$1 == "NEEDED" { print $2 }')
  ldd "$program" | awk -v names="$sonames" 'BEGIN { split(names, n, "\n"); for (i in n) want[n[i]] = 1 }
    $2 == "=>" && ($1 in want) { print $3 }'
done | sort -u)
[ -n "$needed" ] || fail "ldd found no shared library in the programs"
packages=$(for library in $needed; do
  dpkg -S "$(realpath "$library")" 2>/dev/null || dpkg -S "$library"
done | sed 's/[:,].*//' | sort -u)
for package in fonts-liberation libc6 $packages; do
  [[ ", $depends," == *", $package"[\ ,]* ]] || fail "Depends lacks $package: $depends"
done

# The licence is the copyright file's.
{
  sed "s|@BINDIR@|games|; s|@APPSTREAM_ID@|$appstream_id|; \|/LICENSE$|d; s|^|usr/|" "$list"
  echo usr/share/doc/vorlindar/changelog.gz
  echo usr/share/doc/vorlindar/copyright
} | LC_ALL=C sort >"$SCRATCH/expected"
dpkg-deb --fsys-tarfile "$deb" | tar -t | grep -v '/$' | sed 's|^\./||' | LC_ALL=C sort >"$SCRATCH/actual"
same_list "the package's files" "$SCRATCH/expected" "$SCRATCH/actual"
owners=$(dpkg-deb --contents "$deb" | awk '$2 != "root/root"')
[ -z "$owners" ] || fail "files not owned by root: $owners"

# Every protection a distribution's build gives: PIE, stack protector,
# _FORTIFY_SOURCE, read-only relocations and immediate binding. Control-flow
# protection is not asked: our objects carry it, but Debian 12's own start-up
# files do not, so the linked program cannot.
for program in "$SCRATCH"/tree/usr/games/*; do
  hardening-check --nocfprotection "$program" | tee "$SCRATCH/hardening" ||
    fail "hardening-check finds $(basename "$program") not fully hardened"
done

# By default lintian fails on errors only; run as root it says so, nothing more.
status=0
lintian --display-info --pedantic "$deb" >"$SCRATCH/lintian" 2>&1 || status=$?
cat "$SCRATCH/lintian"
grep -q '^E: ' "$SCRATCH/lintian" && fail "lintian reports errors"
grep -q '^.: [^ ]*: hardening-' "$SCRATCH/lintian" && fail "lintian finds the programs not hardened"
[ $status -eq 0 ] || fail "lintian failed (exit code $status)"
echo "$(basename "$deb"): fields, dependencies, files and hardening as expected; no lintian error"
