#!/usr/bin/env bash
# wine-msi.sh WINDOWS-BUILD PREFIX WORK DATA-DIR VERSION: the Windows
# installer of VERSION (the build tree's) as a user meets it, under Wine: made
# by the windows_dist target of the cross build, installed silently (msiexec
# /i /qn) into a copy of the test run's Wine prefix; both programs in Program
# Files, a Start Menu shortcut for each, an Add/Remove Programs entry with the
# game's icon; the installed game plays a session into its window; then
# msiexec /x /qn removes it, and neither the files nor the registry keep
# anything of it.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
windows_scripts="$here/../windows"
. "$windows_scripts/wine-common.sh"
[ $# -eq 5 ] || fail "usage: wine-msi.sh WINDOWS-BUILD PREFIX WORK DATA-DIR VERSION"
build="$1" shared_prefix="$2" work="$3" data="$4" version="$5"
need_wine
export USER="${USER:-$(id -un)}"
command -v i686-w64-mingw32-g++ >/dev/null 2>&1 ||
  skip "the 32-bit Windows cross compiler is not installed, so there is no installer to try"
for tool in wixl msiinfo; do
  command -v $tool >/dev/null 2>&1 || skip "$tool is not installed (make test installs it as root)"
done
[ -f "$shared_prefix/.vorlindar-ready" ] || fail "no Wine prefix at $shared_prefix (the wine_prefix test makes it)"

cmake --build "$build" --target windows_dist >"$build/windows-dist.log" 2>&1 ||
  { cat "$build/windows-dist.log" >&2; fail "the windows_dist target failed"; }
msi="$build/dist/vorlindar-$version.msi"
[ -f "$msi" ] || fail "windows_dist made no $(basename "$msi")"

rm -rf "$work"
mkdir -p "$work"
prefix="$work/prefix"
cp -a "$shared_prefix" "$prefix"
wine_env "$prefix"
trap 'stop_wine_and_xvfb; [ -n "${KEEP:-}" ] || rm -rf "$prefix"' EXIT

drive="$prefix/drive_c"
# What Wine itself changes under drive_c while it runs (its temporary files
# and caches) is not the installer's.
snapshot() {
  (cd "$drive" && find . -mindepth 1 | grep -v -i -e '/temp\(/\|$\)' -e '^./windows/installer' |
     LC_ALL=C sort) >"$1"
}
# regquery KEY [/s]: the key's values, nothing where there is no such key.
regquery() {
  local out
  out=$(wine reg query "$@" 2>/dev/null) || return 0
  printf '%s\n' "$out" | tr -d '\r'
}
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall'
snapshot "$work/before"

# msiexec /qn shows nothing, but Wine needs a display to start its programs.
start_xvfb "$work"
wine msiexec /i "$(winepath -w "$msi")" /qn >"$work/install.log" 2>&1 ||
  { cat "$work/install.log" >&2; fail "msiexec /i /qn failed"; }
wineserver -w

installed="$drive/Program Files/vorlindar"
for file in vorlindar.exe vorlindar-early.exe README.txt LICENSE.txt; do
  [ -f "$installed/$file" ] || fail "the installer put no $file in Program Files\\vorlindar"
done
cmp -s "$installed/vorlindar.exe" "$build/dist/vorlindar-$version-win32/vorlindar.exe" ||
  fail "the installed vorlindar.exe is not the stripped program of the zip"
# Per machine: ALLUSERS=1 (Windows then puts the shortcuts in the common Start
# Menu; Wine's msiexec puts them in the installing user's).
allusers=$(msiinfo export "$msi" Property | tr -d '\r' | awk '$1 == "ALLUSERS" { print $2 }')
[ "$allusers" = 1 ] || fail "the installer is not per machine (ALLUSERS is '$allusers')"
menu=""
for folder in "$drive/ProgramData/Microsoft/Windows/Start Menu/Programs/vorlindar" \
              "$drive/users/$USER/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/vorlindar"; do
  [ -d "$folder" ] && menu="$folder"
done
[ -n "$menu" ] || fail "no Start Menu folder vorlindar"
for shortcut in "vorlindar.lnk" "vorlindar (early edition).lnk"; do
  [ -f "$menu/$shortcut" ] || fail "no Start Menu shortcut $shortcut: $(ls "$menu")"
done
grep -a -q 'vorlindar-early.exe' "$menu/vorlindar (early edition).lnk" ||
  fail "the early edition's shortcut does not start vorlindar-early.exe"
entry=""
for key in $(regquery "$uninstall_key" | grep -i '^HKEY.*\\{'); do
  if regquery "$key" | grep -q 'DisplayName.*REG_SZ.*vorlindar$'; then entry="$key"; fi
done
[ -n "$entry" ] || fail "no Add/Remove Programs entry named vorlindar"
regquery "$entry" >"$work/entry"
grep -q "DisplayVersion.*REG_SZ.*$version" "$work/entry" || fail "the entry has no DisplayVersion $version"
# Add/Remove Programs shows the product's icon, which Windows Installer keeps
# in its own folder and names in the product's registration (DisplayIcon
# where the Uninstall entry has one).
icon=$(sed -n 's/.*DisplayIcon *REG_SZ *//p' "$work/entry")
if [ -z "$icon" ]; then
  icon=$(regquery 'HKLM\Software\Classes\Installer\Products' /s | awk '
    /^HKEY/ { icon = "" } $1 == "ProductIcon" { icon = $3 } $1 == "ProductName" && $3 == "vorlindar" { print icon }' |
    head -n 1)
fi
[ -n "$icon" ] || fail "the Add/Remove Programs entry has no icon: $(cat "$work/entry")"
icon_file=$(winepath -u "$icon" 2>/dev/null)
[ -f "$icon_file" ] || fail "the entry's icon $icon does not exist"
cmp -s "$icon_file" "$here/../../packaging/icons/vorlindar.ico" || fail "the entry's icon is not the game's"
echo "installed: Program Files\\vorlindar, two Start Menu shortcuts, Add/Remove Programs entry ${entry##*\\} with the game's icon"
stop_wine_and_xvfb

# The installed program, played as the harness plays the build's.
"$windows_scripts/wine-session.sh" --prefix "$prefix" --work "$work/session" \
  --exe "$installed/vorlindar.exe" --title vorlindar --type "$data/gear.in" \
  --expect "$data/gear.expected" || fail "the installed game did not play the session"
wine_env "$prefix"

start_xvfb "$work"
wine msiexec /x "$(winepath -w "$msi")" /qn >"$work/uninstall.log" 2>&1 ||
  { cat "$work/uninstall.log" >&2; fail "msiexec /x /qn failed"; }
wineserver -w
snapshot "$work/after"
diff "$work/before" "$work/after" >&2 || fail "files differ after the uninstall (< before, > after)"
[ -z "$(regquery "$entry")" ] || fail "the Add/Remove Programs entry is still there"
[ -z "$(regquery 'HKLM\Software\vorlindar')" ] || fail "HKLM\\Software\\vorlindar is still there"
if regquery 'HKLM\Software\Classes\Installer\Products' /s | grep -q 'ProductName *REG_SZ *vorlindar$'; then
  fail "Windows Installer still registers the product"
fi
echo "uninstalled: no file and no registry key of vorlindar left"
