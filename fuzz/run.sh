#!/usr/bin/env bash
# run.sh BUILD_DIR SECONDS [WORK_DIR]: runs every fuzz target of BUILD_DIR/fuzz
# at once, each for SECONDS, seeded with its committed corpus under
# fuzz/corpus/<target>/. New inputs go to WORK_DIR/<target>/ (the committed
# corpus is only read); a crash or a broken invariant leaves its input in
# WORK_DIR/artifacts/ and fails the run. Prints, per target, the executions
# and the corpus size reached.
set -uo pipefail

build=${1:?build dir}
seconds=${2:?seconds}
work=${3:-$build/fuzz-runs}
here=$(cd "$(dirname "$0")" && pwd)

targets=(fuzz_process_input fuzz_early_process_input fuzz_search fuzz_output fuzz_edit
         fuzz_console_decoder fuzz_web_translate fuzz_session fuzz_early_session)
# Long enough for a piece sequence to fill the output box, or a line to reach
# the line buffer's end.
declare -A max_len=([fuzz_output]=8192 [fuzz_process_input]=17000
                    [fuzz_early_process_input]=17000)

mkdir -p "$work/artifacts"
pids=()
for t in "${targets[@]}"; do
  exe="$build/fuzz/$t"
  if [ ! -x "$exe" ]; then
    echo "missing fuzz target: $exe" >&2
    exit 1
  fi
  mkdir -p "$work/$t"
  "$exe" -max_total_time="$seconds" -print_final_stats=1 -timeout=25 -rss_limit_mb=2048 \
    -max_len="${max_len[$t]:-4096}" -artifact_prefix="$work/artifacts/$t-" \
    "$work/$t" "$here/corpus/$t" > "$work/$t.log" 2>&1 &
  pids+=($!)
done

status=0
for i in "${!targets[@]}"; do
  t=${targets[$i]}
  wait "${pids[$i]}"
  rc=$?
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/$t.log")
  corpus=$(ls "$work/$t" "$here/corpus/$t" | grep -cv -e '^$' -e ':$')
  printf '%-26s %10s executions in %ss, corpus %s inputs' "$t" "${execs:-?}" "$seconds" "$corpus"
  if [ $rc -ne 0 ]; then
    printf '  FAILED (exit %s)\n' "$rc"
    grep -E -m 5 'broken:|ERROR:|runtime error|SUMMARY' "$work/$t.log" | sed 's/^/    /'
    echo "    log: $work/$t.log; input: $(ls "$work/artifacts/$t-"* 2>/dev/null | head -1)"
    status=1
  else
    printf '\n'
  fi
done
exit $status
