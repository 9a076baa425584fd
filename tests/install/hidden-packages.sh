#!/usr/bin/env bash
# hidden-packages.sh CMAKE SOURCE-DIR WORK-DIR: the programs configure and
# build as `make run` configures them, with GoogleTest, GoogleMock and Google
# Benchmark hidden from CMake as on a machine that has only the build
# packages; and a build that asks for the tests then fails at once.
set -euo pipefail
. "$(dirname "$0")/common.sh"
[ $# -eq 3 ] || fail "usage: hidden-packages.sh CMAKE SOURCE-DIR WORK-DIR"
cmake="$1" source="$2" work="$3"
hidden=(-DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_GMock=ON
        -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON)
rm -rf "$work"
mkdir -p "$work"

"$cmake" -S "$source" -B "$work/build" "${hidden[@]}" >"$work/configure.log" 2>&1 ||
  { cat "$work/configure.log" >&2; fail "configuring without the test packages failed"; }
for option in VORLINDAR_TESTS VORLINDAR_BENCH; do
  grep -qx "$option:BOOL=OFF" "$work/build/CMakeCache.txt" ||
    fail "$option is not off by default without its package"
done
jobs=$(nproc 2>/dev/null || echo 2)
[ "$jobs" -le 8 ] || jobs=8
"$cmake" --build "$work/build" -j "$jobs" >"$work/build.log" 2>&1 ||
  { tail -n 40 "$work/build.log" >&2; fail "building without the test packages failed"; }
for program in src/vorlindar early/vorlindar-early; do
  "$work/build/$program" --version >/dev/null || fail "$program was not built"
done
echo "configured and built without GoogleTest, GoogleMock and Google Benchmark"

# Asked for, a missing package is an error of the configure step that names it.
for pair in VORLINDAR_TESTS:GTest VORLINDAR_BENCH:benchmark; do
  option=${pair%%:*} package=${pair#*:}
  if "$cmake" -S "$source" -B "$work/asked-$option" "${hidden[@]}" "-D$option=ON" \
    >"$work/asked-$option.log" 2>&1; then
    fail "-D$option=ON configured although $package is hidden"
  fi
  grep -A3 'CMake Error' "$work/asked-$option.log" | grep -q "$package" ||
    { cat "$work/asked-$option.log" >&2; fail "-D$option=ON failed without naming $package"; }
done
echo "-DVORLINDAR_TESTS=ON and -DVORLINDAR_BENCH=ON fail loudly without their packages"
rm -rf "$work"
