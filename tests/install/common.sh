# Helpers of the install and package tests: a failure says why, a skip
# (exit 77, which CTest reports as skipped) says what is missing.
fail() {
  echo "FAILED: $*" >&2
  exit 1
}
skip() {
  echo "SKIPPED: $*"
  exit 77
}
need() {
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null 2>&1 || skip "$tool is not installed (make test installs it as root)"
  done
}
# A scratch folder that goes away with the script.
scratch() {
  SCRATCH=$(mktemp -d "${TMPDIR:-/tmp}/vorlindar-install-XXXXXX")
  trap 'rm -rf "$SCRATCH"' EXIT
}
# files_under DIR: every file and link below DIR, relative to it, sorted.
files_under() {
  (cd "$1" && find . \( -type f -o -type l \) -printf '%P\n' | LC_ALL=C sort)
}
# same_list WHAT EXPECTED ACTUAL: fails with the difference.
same_list() {
  local what="$1" expected="$2" actual="$3"
  if ! diff -u "$expected" "$actual" >&2; then
    fail "$what differs from the expected list (- expected, + actual)"
  fi
}
