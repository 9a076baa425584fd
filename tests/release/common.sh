# Helpers of the release tests, beside those of the install tests.
. "$(dirname "${BASH_SOURCE[0]}")/../install/common.sh"

# copy_sources SOURCE-DIR DEST: the working tree as it stands (committed or
# not, as git sees it: no build trees, nothing ignored) into DEST.
copy_sources() {
  mkdir -p "$2"
  (cd "$1" && git ls-files -z --cached --others --exclude-standard |
     tar --null -T - --ignore-failed-read -cf - 2>/dev/null) | tar -x -C "$2"
}

# jobs_each N: the build jobs for each of N builds side by side, at most 4 in
# all (the machine is shared with the rest of the tests).
jobs_each() {
  local all
  all=$(nproc 2>/dev/null || echo 2)
  [ "$all" -le 4 ] || all=4
  echo $(( all / $1 > 0 ? all / $1 : 1 ))
}
