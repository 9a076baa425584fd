#!/bin/sh
# valgrind_session.sh EXE INPUT [VAR=VALUE...]: one scripted console session
# of EXE (INPUT on standard input) under memcheck. Fails on any invalid read
# or write, use of uninitialised memory, bad free, or block lost for good
# (definitely or indirectly) at the end; the game's own standard error must
# stay empty unless VAR=VALUE asks for a failure that reports. Skips (77)
# where valgrind is not installed.
exe=${1:?program}
input=${2:?session}
shift 2
command -v valgrind > /dev/null 2>&1 || { echo "SKIPPED: valgrind is not installed"; exit 77; }

log=$(mktemp) || exit 1
out=$(mktemp) || exit 1
err=$(mktemp) || exit 1
trap 'rm -f "$log" "$out" "$err"' EXIT
env "$@" valgrind --quiet --log-file="$log" --error-exitcode=99 --leak-check=full \
  --errors-for-leak-kinds=definite,indirect --show-leak-kinds=definite,indirect \
  --track-origins=yes "$exe" --console < "$input" > "$out" 2> "$err"
rc=$?
cat "$log"
if [ $# -eq 0 ] && [ -s "$err" ]; then
  echo "standard error is not empty:"; cat "$err"; exit 1
fi
if [ $rc -eq 99 ] || [ -s "$log" ]; then
  echo "memcheck found errors in $exe < $input $*"
  exit 1
fi
tail -c 23 "$out" | grep -q 'Press Enter to quit...' || { echo "the session did not reach the teardown"; exit 1; }
echo "memcheck: no error, no leak ($exe < $input $*, exit $rc)"
