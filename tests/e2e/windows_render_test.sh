#!/usr/bin/env bash
# plv.exe under Wine composes every bundled frame, and its window shape, exactly as the Linux
# build's plv does: the same pixel arithmetic on both systems.
#   WINEPREFIX=PREFIX windows_render_test.sh PACKAGE-FOLDER
set -euo pipefail
package=$(realpath "$1")
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
plv=$source_dir/build/release/tools/plv/plv
: "${WINEPREFIX:?WINEPREFIX names the prefix made by scripts/windows.sh}"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
count=0
for frame in "$package"/Frames/*.plv; do
  name=$(basename "$frame" .plv)
  "$plv" render "$frame" "$work/$name-linux.pam" --mask "$work/$name-linux.pbm" >/dev/null
  wine "$package/plv.exe" render "$(winepath -w "$frame")" "$(winepath -w "$work/$name-windows.pam")" \
    --mask "$(winepath -w "$work/$name-windows.pbm")" >"$work/$name.out" 2>&1 ||
    { cat "$work/$name.out" >&2; echo "FAIL: plv.exe render $name" >&2; exit 1; }
  for kind in pam pbm; do
    cmp -s "$work/$name-linux.$kind" "$work/$name-windows.$kind" ||
      { echo "FAIL: $name: the Windows $kind differs from the Linux one" >&2; exit 1; }
  done
  count=$((count + 1))
done
[ "$count" -gt 0 ] || { echo "FAIL: no frames in $package/Frames" >&2; exit 1; }
echo "PASS: plv.exe renders the $count bundled frames as plv does on Linux"
