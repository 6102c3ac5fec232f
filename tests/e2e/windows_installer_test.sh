#!/usr/bin/env bash
# The Windows installer under Wine: a silent per-user install puts the program, its Start-menu
# entry, the bundled frames and the ".plv" association in place; the uninstaller takes them away
# again and leaves the user's frames.
#   WINEPREFIX=PREFIX windows_installer_test.sh SETUP.exe
set -euo pipefail
setup=$(realpath "$1")
: "${WINEPREFIX:?WINEPREFIX names the prefix made by scripts/windows.sh}"

fail() { echo "FAIL (Windows installer): $*" >&2; exit 1; }
unix_path() { winepath -u "$(wine cmd /c echo "$1" 2>/dev/null | tr -d '\r')"; }
reg_default() { wine reg query "$1" /ve 2>/dev/null | tr -d '\r' | sed -n 's/^ *(Default) *REG_SZ *//p'; }

wine "$setup" /S
wineserver -w
program_dir=$(unix_path '%LOCALAPPDATA%')/Programs/Pale\ Lumen\ Vista
frames=$(unix_path '%APPDATA%')/Corvantix/Pale\ Lumen\ Vista/Frames
[ -f "$program_dir/PaleLumenVista.exe" ] || fail "no program in $program_dir"
[ -f "$program_dir/platforms/qwindows.dll" ] || fail "no Qt platform plugin"
[ -f "$frames/Golden-Heart.plv" ] || fail "the bundled frames are not in the user's Frames folder"
[ -f "$(unix_path '%APPDATA%')/Microsoft/Windows/Start Menu/Programs/Pale Lumen Vista.lnk" ] || fail "no Start-menu entry"
class=$(reg_default 'HKCU\Software\Classes\.plv')
[ -n "$class" ] || fail "no .plv association"
command=$(reg_default "HKCU\\Software\\Classes\\$class\\shell\\open\\command")
[ "$command" = "\"$(winepath -w "$program_dir")\\PaleLumenVista.exe\" \"SHP%1\"" ] || fail "the .plv command is '$command'"

wine "$program_dir/Uninstall.exe" /S
wineserver -w
sleep 1  # the uninstaller runs from a copy of itself that ends after the original
wineserver -w
[ ! -e "$program_dir/PaleLumenVista.exe" ] || fail "the uninstaller left the program"
[ -z "$(reg_default 'HKCU\Software\Classes\.plv')" ] || fail "the uninstaller left the .plv association"
[ -f "$frames/Golden-Heart.plv" ] || fail "the uninstaller removed the user's frames"
echo "PASS (Windows installer under Wine)"
