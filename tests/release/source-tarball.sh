#!/usr/bin/env bash
# source-tarball.sh SOURCE-DIR WORK-DIR VERSION CTEST-SMOKE: `make dist` gives
# vorlindar-VERSION.tar.gz (git archive of the last commit; VERSION the build
# tree's) with every file the commit has, in vorlindar-VERSION/, and the
# commit's time in packaging/source-date-epoch; unpacked in an empty folder,
# it configures and builds, tests included, with no network (in a network
# namespace of its own where unshare can make one) and passes the tests
# matching CTEST-SMOKE (each program run from the unpacked tree; the main tree
# runs the whole suite from the same sources); `make package` there gives the
# .deb.
set -euo pipefail
. "$(dirname "$0")/common.sh"
[ $# -eq 4 ] || fail "usage: source-tarball.sh SOURCE-DIR WORK-DIR VERSION CTEST-SMOKE"
source="$1" work="$2" version="$3" smoke="$4"
need git make cmake
rm -rf "$work"
mkdir -p "$work/dist" "$work/unpacked"
# One commit throughout, however the branch moves meanwhile.
commit=$(git -C "$source" rev-parse HEAD)
make -C "$source" --no-print-directory dist DIST="$work/dist" DIST_REF="$commit" >"$work/dist.log" 2>&1 ||
  { cat "$work/dist.log" >&2; fail "make dist failed"; }
tarball="$work/dist/vorlindar-$version.tar.gz"
[ -f "$tarball" ] || fail "make dist made no $(basename "$tarball")"
echo "$(basename "$tarball"): $(stat -c %s "$tarball") bytes"
outside=$(tar -tzf "$tarball" | grep -v "^vorlindar-$version/" || true)
[ -z "$outside" ] || fail "entries outside vorlindar-$version/: $outside"
(cd "$source" && git ls-tree -r --name-only "$commit" | LC_ALL=C sort) >"$work/committed"
tar -tzf "$tarball" | grep -v '/$' | sed "s|^vorlindar-$version/||" | LC_ALL=C sort >"$work/packed"
same_list "the tarball's files" "$work/committed" "$work/packed"
tar -xzf "$tarball" -C "$work/unpacked"
tree="$work/unpacked/vorlindar-$version"
[ "$(cat "$tree/packaging/source-date-epoch")" = "$(git -C "$source" log -1 --format=%ct "$commit")" ] ||
  fail "packaging/source-date-epoch is not the commit's time: $(cat "$tree/packaging/source-date-epoch")"

offline=()
if unshare --net true 2>/dev/null; then
  offline=(unshare --net)
  echo "building with no network (unshare --net)"
else
  echo "unshare cannot make a network namespace here: building with the network there"
fi
jobs=$(jobs_each 1)
build() {
  "${offline[@]}" env -C "$tree" "$@"
}
build cmake -S . -B build -DVORLINDAR_TESTS=ON -DVORLINDAR_BENCH=OFF >"$work/configure.log" 2>&1 ||
  { cat "$work/configure.log" >&2; fail "the unpacked sources do not configure"; }
build cmake --build build -j "$jobs" >"$work/build.log" 2>&1 ||
  { tail -n 40 "$work/build.log" >&2; fail "the unpacked sources do not build"; }
build ctest --test-dir build -j "$jobs" -R "$smoke" --no-tests=error >"$work/ctest.log" 2>&1 ||
  { grep -v ' Passed ' "$work/ctest.log" | tail -n 60 >&2; fail "tests of the unpacked sources failed"; }
grep 'tests passed' "$work/ctest.log"
build make package JOBS="$jobs" >"$work/package.log" 2>&1 ||
  { tail -n 40 "$work/package.log" >&2; fail "make package failed in the unpacked sources"; }
ls "$tree/build-package/"*.deb
rm -rf "$work"
