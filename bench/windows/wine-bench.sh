#!/usr/bin/env bash
# wine-bench.sh WINDOWS-BUILD-DIR: run the writer's Windows benchmark under
# Wine and Xvfb, in a Wine prefix of its own under the build dir, and print
# its table.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
tests="$here/../../tests/windows"
build="$(cd "${1:?windows build dir}" && pwd)"
"$tests/wine-prefix.sh" "$build/bench-wine/prefix" >/dev/null
"$tests/wine-run.sh" --prefix "$build/bench-wine/prefix" --work "$build/bench-wine/run" \
  --exe "$build/bench/windows/writer_bench_win32.exe"
cat "$build/bench-wine/run/stdout"
