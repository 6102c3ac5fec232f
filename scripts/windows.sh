#!/usr/bin/env bash
# The Windows build: cross-built with Debian's mingw-w64 against the libraries of
# scripts/windows-deps.sh, tested under Wine, packed as a zip that runs wherever it is unzipped.
#
#   scripts/windows.sh            build, run the tests under Wine, make the package
#   scripts/windows.sh --no-tests build and make the package only
#
# The package: build/windows/PaleLumenVista-VERSION-win64.zip (PaleLumenVista.exe, plv.exe, the
# Qt and C++ runtime DLLs and plugins they need, the bundled frames in "Frames"), and the
# installer build/windows/PaleLumenVista-VERSION-setup.exe (NSIS; a per-user installation).
#
# The tests run in a Wine prefix made afresh (build/windows/wine), set to Windows 10: the
# Windows programs of the Qt-free unit tests, the registry tests (read back with reg.exe), an
# end-to-end run of PaleLumenVista.exe on a virtual X desktop (tests/e2e/windows_program_test.sh),
# plv.exe's frame composition against the Linux plv's (tests/e2e/windows_render_test.sh)
# and the installer's install and uninstall (tests/e2e/windows_installer_test.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

run_tests=1
[ "${1:-}" = --no-tests ] && run_tests=0

step() { printf '\n=== %s\n' "$*"; }

scripts/deps.sh windows
PLV_WINDOWS_DEPS=$(scripts/windows-deps.sh)
export PLV_WINDOWS_DEPS

step "Linux build of the artwork (bundled frames, icons) and the end-to-end tools"
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)" --target bundled_frames plv window_probe plv_dialog_artwork

step "Windows build"
cmake --preset windows >/dev/null
cmake --build --preset windows -j "$(nproc)"

build=build/windows
version=$(sed -nE 's/^project\(PaleLumenVista VERSION ([0-9.]+).*/\1/p' CMakeLists.txt)
name=PaleLumenVista-$version-win64
stage=$build/package/$name

step "Package $name.zip"
rm -rf "$build/package"
mkdir -p "$stage/platforms" "$stage/styles" "$stage/Frames"
cp "$build/src/app/PaleLumenVista.exe" "$build/tools/plv/plv.exe" "$stage/"
qt=$PLV_WINDOWS_DEPS/qt
cp "$qt/bin/Qt6Core.dll" "$qt/bin/Qt6Gui.dll" "$qt/bin/Qt6Widgets.dll" "$stage/"
cp "$qt/plugins/platforms/qwindows.dll" "$stage/platforms/"
cp "$qt/plugins/styles/qwindowsvistastyle.dll" "$stage/styles/"
# The C++ runtime of the compiler, which the Qt DLLs and the program share.
for dll in libstdc++-6.dll libgcc_s_seh-1.dll; do
  cp "$(x86_64-w64-mingw32-g++-posix -print-file-name=$dll)" "$stage/"
done
cp /usr/x86_64-w64-mingw32/lib/libwinpthread-1.dll "$stage/"
# Debugging symbols stay in the build: the package carries the programs and libraries stripped.
find "$stage" \( -name '*.exe' -o -name '*.dll' \) -exec x86_64-w64-mingw32-strip --strip-unneeded {} +
cp build/release/assets/frames/*.plv "$stage/Frames/"
cat >"$stage/README.txt" <<EOF
Pale Lumen Vista $version for 64-bit Windows

Start PaleLumenVista.exe. The frames of the "Frames" folder are installed for you by starting
the program once with each of them: PaleLumenVista.exe "SHPFrames\\Gilded-Baroque.plv"
(or double-click a .plv file after choosing PaleLumenVista.exe to open it), or with
plv.exe install Frames\\*.plv
EOF
rm -f "$build/$name.zip"
(cd "$build/package" && cmake -E tar cf "$root/$build/$name.zip" --format=zip "$name")
echo "$build/$name.zip"

step "Installer"
setup=$build/PaleLumenVista-$version-setup.exe
makensis -V2 -DVERSION="$version" -DSTAGE="$root/$stage" -DOUTFILE="$root/$setup" scripts/windows-installer.nsi
echo "$setup"

[ $run_tests = 1 ] || exit 0

step "Tests under Wine"
# Nothing of the tests reaches the user's files: Wine's prefix and its home are in the build, and
# Wine makes no desktop menu entries or file associations on this machine (winemenubuilder).
export WINEPREFIX=$root/$build/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
export HOME=$root/$build/wine-home XDG_CONFIG_HOME=$root/$build/wine-home/.config XDG_DATA_HOME=$root/$build/wine-home/.local/share
rm -rf "$WINEPREFIX" "$HOME"
mkdir -p "$HOME"
wineboot --init >/dev/null 2>&1
wine winecfg -v win10 >/dev/null 2>&1
wineserver -w
ctest --preset windows -j "$(nproc)"
bash tests/e2e/windows_render_test.sh "$stage"
bash tests/e2e/windows_program_test.sh "$stage"
bash tests/e2e/windows_installer_test.sh "$setup"
wineserver -k || true
