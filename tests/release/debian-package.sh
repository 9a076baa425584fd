#!/usr/bin/env bash
# debian-package.sh SOURCE-DIR WORK-DIR VERSION [DEB_BUILD_OPTIONS]: the
# source package of VERSION (the build tree's) as a distribution builds it:
# the sources copied into a clean folder, `dpkg-buildpackage -us -uc -b` (dh
# with CMake; its tests are the CTest suites that need no network or display,
# unless the options say nocheck), then the binary package lintian-clean at
# the pedantic level (overrides in debian/ say why), hardened by
# hardening-check, with its -dbgsym package beside it; and `debian/rules
# clean` leaves the sources as they were.
set -euo pipefail
. "$(dirname "$0")/common.sh"
[ $# -ge 3 ] || fail "usage: debian-package.sh SOURCE-DIR WORK-DIR VERSION [DEB_BUILD_OPTIONS]"
source="$1" work="$2" version="$3" options="${4:-}"
need git dpkg-buildpackage dpkg-checkbuilddeps dh lintian hardening-check
arch=$(dpkg --print-architecture)
rm -rf "$work"
tree="$work/vorlindar-$version"
copy_sources "$source" "$tree"
files_under "$tree" >"$work/before"
jobs=$(jobs_each 1)

start=$(date +%s)
(cd "$tree" && DEB_BUILD_OPTIONS="parallel=$jobs $options" dpkg-buildpackage -us -uc -b) \
  >"$work/build.log" 2>&1 || { tail -n 60 "$work/build.log" >&2; fail "dpkg-buildpackage failed (log: $work/build.log)"; }
echo "dpkg-buildpackage -us -uc -b (DEB_BUILD_OPTIONS=\"parallel=$jobs $options\") took $(( $(date +%s) - start )) s"
grep -E '^[0-9]+% tests passed|tests passed, ' "$work/build.log" || true

deb="$work/vorlindar_${version}-1_$arch.deb"
[ -f "$deb" ] || fail "no $(basename "$deb")"
[ -f "$work/vorlindar-dbgsym_${version}-1_$arch.deb" ] || fail "no -dbgsym package"
[ "$(dpkg-deb --field "$deb" Version)" = "$version-1" ] || fail "Version: $(dpkg-deb --field "$deb" Version)"

dpkg-deb --extract "$deb" "$work/root"
for program in "$work"/root/usr/games/*; do
  # Debian 12's start-up files carry no control-flow protection (see
  # tests/install/package-check.sh).
  hardening-check --nocfprotection "$program" || fail "$(basename "$program") is not fully hardened"
done

status=0
lintian --pedantic --display-info --show-overrides "$deb" >"$work/lintian" 2>&1 || status=$?
grep -v 'running with root privileges' "$work/lintian" || true
tags=$(grep -E '^[EWIPX]: ' "$work/lintian" || true)
[ -z "$tags" ] || fail "lintian (pedantic) has tags for $(basename "$deb")"
[ $status -eq 0 ] || fail "lintian failed (exit code $status)"
echo "$(basename "$deb"): lintian-clean at the pedantic level"

(cd "$tree" && debian/rules clean) >"$work/clean.log" 2>&1 ||
  { cat "$work/clean.log" >&2; fail "debian/rules clean failed"; }
files_under "$tree" >"$work/after"
same_list "the sources after debian/rules clean" "$work/before" "$work/after"
echo "debian/rules clean leaves the sources as they were"
rm -rf "$work"
