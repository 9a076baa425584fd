#!/usr/bin/env bash
# ensure-packages.sh TOOL: when tools/ensure-packages calls apt-get, with
# stand-ins for apt-get (which records its calls) and id (root or not). A
# package that is missing is installed only as root and when asked: with
# --install or VORLINDAR_INSTALL_PACKAGES=1, or with a terminal on standard
# input; never inside a Debian package build, asked or not; otherwise the
# exact command is printed and the tool fails. A package that is there asks
# for nothing.
set -euo pipefail
. "$(dirname "$0")/common.sh"
[ $# -eq 1 ] || fail "usage: ensure-packages.sh TOOL"
tool="$1"
need dpkg-query script
scratch
mkdir "$SCRATCH/bin"
cat >"$SCRATCH/bin/apt-get" <<'STUB'
#!/bin/sh
echo "apt-get $*" >>"$CALLS"
STUB
cat >"$SCRATCH/bin/id" <<'STUB'
#!/bin/sh
echo "$FAKE_UID"
STUB
chmod +x "$SCRATCH/bin/apt-get" "$SCRATCH/bin/id"
export CALLS="$SCRATCH/calls"
missing=vorlindar-no-such-package
present=dpkg

# case: uid, with a terminal (tty|none), environment, arguments;
#       then whether apt-get runs (yes|no) and the exit code.
cases=(
  "0|none||--install $missing|yes|0"
  "0|none|VORLINDAR_INSTALL_PACKAGES=1|$missing|yes|0"
  "0|none||$missing|no|1"
  "0|tty||$missing|yes|0"
  "0|tty|DEB_BUILD_ARCH=amd64|--install $missing|no|1"
  "0|none|DEB_RULES_REQUIRES_ROOT=no VORLINDAR_INSTALL_PACKAGES=1|$missing|no|1"
  "1000|tty||--install $missing|no|1"
  "0|none||$present|no|0"
)
for entry in "${cases[@]}"; do
  IFS='|' read -r uid terminal environment arguments runs code <<<"$entry"
  : >"$CALLS"
  command=(env -u VORLINDAR_INSTALL_PACKAGES -u DEB_BUILD_ARCH -u DEB_RULES_REQUIRES_ROOT
           PATH="$SCRATCH/bin:$PATH" FAKE_UID="$uid" $environment "$tool" $arguments)
  status=0
  if [ "$terminal" = tty ]; then
    # A pseudo-terminal on standard input, as someone typing make would have.
    printf -v line '%q ' "${command[@]}"
    script -qec "$line" /dev/null </dev/null >"$SCRATCH/out" 2>&1 || status=$?
  else
    "${command[@]}" </dev/null >"$SCRATCH/out" 2>&1 || status=$?
  fi
  what="uid $uid, $terminal, ${environment:-no variables}, $arguments"
  [ "$status" = "$code" ] || fail "$what: exit code $status, expected $code: $(cat "$SCRATCH/out")"
  if [ "$runs" = yes ]; then
    grep -q "install.*$missing" "$CALLS" || fail "$what: apt-get was not asked to install $missing"
  else
    [ ! -s "$CALLS" ] || fail "$what: apt-get ran: $(cat "$CALLS")"
    if [ "$code" = 1 ]; then
      grep -q "apt-get install -y $missing" "$SCRATCH/out" ||
        fail "$what: the command to run was not printed: $(cat "$SCRATCH/out")"
    fi
  fi
  echo "ok: $what"
done
