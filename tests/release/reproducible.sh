#!/usr/bin/env bash
# reproducible.sh SOURCE-DIR WORK-DIR VERSION: the sources of VERSION (the
# build tree's) copied into two folders of different names and depths, each
# built as a user builds them (`make package`, `make windows-dist`) with the
# last commit's SOURCE_DATE_EPOCH: the Debian package, both Windows programs
# and the Windows zip must be byte-identical. The second copy's Windows build
# runs with host compiler and linker flags in the environment, as a package
# build exports them: they must not reach the cross compiler (a leaked
# -Wl,-z,relro would fail the link; a leaked -D or -O would change the
# program). Then `make clean` leaves the first copy as it was.
set -euo pipefail
. "$(dirname "$0")/common.sh"
[ $# -eq 3 ] || fail "usage: reproducible.sh SOURCE-DIR WORK-DIR VERSION"
source="$1" work="$2" version="$3"
need git make dpkg-deb dpkg-shlibdeps sha256sum
epoch=$(git -C "$source" log -1 --format=%ct)
arch=$(dpkg --print-architecture)
windows=1
for tool in i686-w64-mingw32-g++ zip wixl; do
  command -v $tool >/dev/null 2>&1 || windows=0
done
rm -rf "$work"
first="$work/a/vorlindar"
second="$work/elsewhere/deeper/vorlindar-$version-copy"
jobs=$(jobs_each 2)

hostile=(CFLAGS="-O0 -DVORLINDAR_HOST_FLAG" CXXFLAGS="-O0 -DVORLINDAR_HOST_FLAG"
         CPPFLAGS="-DVORLINDAR_HOST_FLAG" LDFLAGS="-Wl,-z,relro -Wl,-z,now")
# build COPY [ENV...]: the package, then the Windows release with ENV.
build() {
  local copy="$1"
  shift
  copy_sources "$source" "$copy"
  files_under "$copy" >"$copy.sources"
  make -C "$copy" package JOBS="$jobs" SOURCE_DATE_EPOCH="$epoch" >"$copy.log" 2>&1 || return 1
  [ $windows -eq 0 ] ||
    env "$@" make -C "$copy" windows-dist JOBS="$jobs" SOURCE_DATE_EPOCH="$epoch" >>"$copy.log" 2>&1
}
start=$(date +%s)
build "$first" & first_build=$!
build "$second" "${hostile[@]}" & second_build=$!
status=0
wait $first_build || { tail -n 30 "$first.log" >&2; status=1; }
wait $second_build || { tail -n 30 "$second.log" >&2; status=1; }
[ $status -eq 0 ] || fail "a build failed (logs: $first.log, $second.log)"
echo "built both copies in $(( $(date +%s) - start )) s, SOURCE_DATE_EPOCH=$epoch"

artefacts=("build-package/vorlindar_${version}_$arch.deb")
if [ $windows -eq 1 ]; then
  # The programs as linked (with their symbols), and the zip of the stripped
  # ones. The .msi is left out: Windows Installer wants a new package code in
  # each, and wixl writes its creation time.
  artefacts+=(build-windows-dist/src/vorlindar.exe build-windows-dist/early/vorlindar-early.exe
              "dist/vorlindar-$version-win32.zip")
  flags=$(grep -E '^CMAKE_(C|CXX|EXE_LINKER)_FLAGS[A-Z_]*:' "$second/build-windows-dist/CMakeCache.txt")
  if grep -q -e VORLINDAR_HOST_FLAG -e relro <<<"$flags"; then
    fail "the host's flags reached the Windows build: $flags"
  fi
else
  echo "the 32-bit Windows cross compiler, zip or wixl is not installed: the .deb alone is compared"
fi

differ=0
for artefact in "${artefacts[@]}"; do
  sum_first=$(sha256sum <"$first/$artefact" | cut -d' ' -f1)
  sum_second=$(sha256sum <"$second/$artefact" | cut -d' ' -f1)
  echo "$(basename "$artefact"): $sum_first (first copy)"
  echo "$(basename "$artefact"): $sum_second (second copy)"
  if [ "$sum_first" != "$sum_second" ]; then
    differ=1
    cmp "$first/$artefact" "$second/$artefact" | head -n 3 >&2 || true
    case "$artefact" in
      *.deb) diff <(dpkg-deb --contents "$first/$artefact") \
                  <(dpkg-deb --contents "$second/$artefact") >&2 || true ;;
    esac
  fi
done
[ $differ -eq 0 ] || fail "the two builds differ (trees kept in $work)"
echo "each artefact is byte-identical in both builds"

# make clean takes away every tree those builds made.
make -C "$first" clean >"$first.clean.log" 2>&1 || { cat "$first.clean.log" >&2; fail "make clean failed"; }
files_under "$first" >"$work/after-clean"
same_list "the first copy after make clean" "$first.sources" "$work/after-clean"
echo "make clean leaves the sources alone"
rm -rf "$work"
