#!/usr/bin/env bash
# windows-resources.sh EXE NAME DESCRIPTION VERSION ICO: the cross-built
# program carries the project's icon (every picture of ICO, the first icon
# group, which Explorer shows) and a version resource with its name, the
# project's version and a description, read back with wrestool.
set -euo pipefail
. "$(dirname "$0")/common.sh"
[ $# -eq 5 ] || fail "usage: windows-resources.sh EXE NAME DESCRIPTION VERSION ICO"
exe="$1" name="$2" description="$3" version="$4" ico="$5"
command -v i686-w64-mingw32-g++ >/dev/null 2>&1 ||
  skip "the 32-bit Windows cross compiler is not installed, so $(basename "$exe") was not built"
need wrestool icotool python3
[ -f "$exe" ] || fail "$exe was not built"
scratch

groups=$(wrestool --list --type=group_icon "$exe")
[ -n "$groups" ] || fail "$exe has no icon"
# Both icons under one name, so that their pictures are named alike.
mkdir "$SCRATCH/file" "$SCRATCH/project"
wrestool --extract --type=group_icon --name=1 "$exe" >"$SCRATCH/file/icon.ico" ||
  fail "$exe has no icon group 1"
cp "$ico" "$SCRATCH/project/icon.ico"
icotool --list "$SCRATCH/file/icon.ico" >"$SCRATCH/file.list"
icotool --list "$SCRATCH/project/icon.ico" >"$SCRATCH/project.list"
same_list "the icon's pictures" "$SCRATCH/project.list" "$SCRATCH/file.list"
for dir in file project; do
  icotool --extract --output="$SCRATCH/$dir" "$SCRATCH/$dir/icon.ico"
done
for picture in "$SCRATCH/project"/*.png; do
  cmp -s "$picture" "$SCRATCH/file/$(basename "$picture")" ||
    fail "the picture $(basename "$picture") differs from the project's icon"
done

wrestool --extract --raw --type=version "$exe" >"$SCRATCH/version.res" ||
  fail "$exe has no version resource"
# The fixed part: file and product version as four numbers; the strings in
# UTF-16 as Explorer shows them.
python3 - "$SCRATCH/version.res" "$name" "$description" "$version" <<'PY' || exit 1
import struct, sys
data = open(sys.argv[1], "rb").read()
name, description, version = sys.argv[2:5]
at = data.find(struct.pack("<I", 0xFEEF04BD))
if at < 0:
    sys.exit("FAILED: no fixed version information")
file_ms, file_ls, product_ms, product_ls = struct.unpack_from("<4I", data, at + 8)
numbers = [int(n) for n in version.split(".")] + [0]
for label, ms, ls in (("file", file_ms, file_ls), ("product", product_ms, product_ls)):
    got = [ms >> 16, ms & 0xFFFF, ls >> 16, ls & 0xFFFF]
    if got != numbers:
        sys.exit(f"FAILED: {label} version {got}, expected {numbers}")
text = data.decode("utf-16-le", errors="replace")
for key, value in (("ProductName", "vorlindar"), ("ProductVersion", version),
                   ("FileVersion", version), ("FileDescription", description),
                   ("InternalName", name), ("OriginalFilename", name + ".exe")):
    at = text.find(key + "\0")
    if at < 0:
        sys.exit(f"FAILED: no {key}")
    got = text[at + len(key):].lstrip("\0").split("\0", 1)[0]
    if got != value:
        sys.exit(f"FAILED: {key} is {got!r}, expected {value!r}")
print(f"version {version}, {name}.exe: {description}")
PY
echo "$(basename "$exe"): the project's icon ($(wc -l <"$SCRATCH/file.list") pictures) and version"
