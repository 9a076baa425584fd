#!/usr/bin/env bash
# check-pe.sh [--reject] EXE...: each EXE must be a 32-bit (PE32, not PE32+)
# Windows GUI program that imports only DLLs every Windows has, so that it
# runs from a bare folder. With --reject each EXE must fail these checks
# instead: that is how the checker itself is tested.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/wine-common.sh"

reject=0
if [ "${1:-}" = "--reject" ]; then
  reject=1
  shift
fi
[ $# -gt 0 ] || fail "usage: check-pe.sh [--reject] EXE..."

OBJDUMP="${OBJDUMP:-i686-w64-mingw32-objdump}"
command -v "$OBJDUMP" >/dev/null 2>&1 ||
  skip "$OBJDUMP is not installed (the 32-bit Windows cross compiler's binutils)"

# The system's own DLLs. The compiler's runtime DLLs (libstdc++-6.dll,
# libgcc_s_*.dll, libwinpthread-1.dll) are not among them: the runtimes must
# be linked in.
is_system_dll() {
  case "$(printf '%s' "$1" | tr '[:upper:]' '[:lower:]')" in
    kernel32.dll | user32.dll | gdi32.dll | msvcrt.dll | ucrtbase.dll | advapi32.dll | ntdll.dll) return 0 ;;
    api-ms-win-*.dll) return 0 ;;
    *) return 1 ;;
  esac
}

# problems EXE: prints one line per way in which EXE is not what we ship.
problems() {
  local exe="$1" dump dll
  if ! dump=$("$OBJDUMP" -p "$exe" 2>&1); then
    echo "objdump cannot read it: $dump"
    return
  fi
  grep -q 'file format pei-i386' <<<"$dump" || echo "not a 32-bit x86 PE file: $(grep -m1 'file format' <<<"$dump")"
  grep -Eq '^Magic[[:space:]]+010b[[:space:]]+\(PE32\)' <<<"$dump" ||
    echo "optional header is not PE32: $(grep -m1 '^Magic' <<<"$dump")"
  grep -Eq '^Subsystem[[:space:]]+00000002[[:space:]]+\(Windows GUI\)' <<<"$dump" ||
    echo "subsystem is not Windows GUI (2): $(grep -m1 '^Subsystem' <<<"$dump")"
  grep -q 'DLL Name:' <<<"$dump" || echo "imports no DLL at all (not a Windows program?)"
  while read -r dll; do
    is_system_dll "$dll" || echo "imports $dll, which is not a Windows system DLL"
  done < <(sed -n 's/^[[:space:]]*DLL Name:[[:space:]]*//p' <<<"$dump")
}

status=0
for exe in "$@"; do
  [ -f "$exe" ] || fail "$exe does not exist"
  found=$(problems "$exe")
  name=$(basename "$exe")
  if [ $reject -eq 0 ]; then
    if [ -n "$found" ]; then
      echo "$name:"
      sed 's/^/  /' <<<"$found"
      status=1
    else
      echo "$name: PE32, Windows GUI, imports $(sed -n 's/^[[:space:]]*DLL Name:[[:space:]]*//p' \
        < <("$OBJDUMP" -p "$exe") | tr '\n' ' ')"
    fi
  else
    if [ -n "$found" ]; then
      echo "$name rejected as it should be:"
      sed 's/^/  /' <<<"$found"
    else
      echo "$name passed the checks, but it should have been rejected"
      status=1
    fi
  fi
done
exit $status
