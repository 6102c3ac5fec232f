#!/usr/bin/env bash
# The Debian package: made by cpack from the install rules of a build, unpacked into a throw-away
# root (never the machine's own system), its files and control fields checked, its desktop entry,
# MIME type and AppStream file validated, and lintian run on it.
#   deb_test.sh BUILD_DIR
set -euo pipefail
build=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log" >&2; fail "cpack failed"; }
deb="$work/out/pale-lumen-vista_1.8.0_amd64.deb"
[ -f "$deb" ] || fail "no $(basename "$deb"): $(ls "$work/out")"

field() { dpkg-deb --field "$deb" "$1"; }
[ "$(field Package)" = pale-lumen-vista ] || fail "Package: $(field Package)"
[ "$(field Version)" = 1.8.0 ] || fail "Version: $(field Version)"
[ "$(field Architecture)" = amd64 ] || fail "Architecture: $(field Architecture)"
# The libraries the binaries link, as dpkg-shlibdeps finds them.
depends=$(field Depends)
for library in libc6 libstdc++6 libqt6widgets6 libqt6network6 libzip4 libjpeg62-turbo libpng16-16 libtiff6 \
               libgif7 libssl3 libxext6 qt6-qpa-plugins fonts-liberation2; do
  [[ ", $depends," == *", $library "* || ", $depends," == *", $library,"* ]] || fail "Depends lacks $library: $depends"
done

# Unpacked into a throw-away root: exactly these files.
dpkg-deb -x "$deb" "$work/root"
(cd "$work/root" && find . ! -type d | sort) >"$work/files.txt"
cat >"$work/expected.txt" <<'LIST'
./usr/bin/PaleLumenVista
./usr/bin/pale-lumen-vista
./usr/bin/plv
./usr/share/applications/pale-lumen-vista.desktop
./usr/share/doc/pale-lumen-vista/changelog.gz
./usr/share/doc/pale-lumen-vista/copyright
./usr/share/icons/hicolor/48x48/apps/pale-lumen-vista.png
./usr/share/metainfo/com.corvantix.PaleLumenVista.metainfo.xml
./usr/share/mime/packages/pale-lumen-vista.xml
./usr/share/pale-lumen-vista/frames/Dark-Walnut.plv
./usr/share/pale-lumen-vista/frames/Gilded-Baroque.plv
./usr/share/pale-lumen-vista/frames/Golden-Heart.plv
./usr/share/pale-lumen-vista/frames/Oval-Cameo.plv
./usr/share/pale-lumen-vista/frames/Porthole.plv
./usr/share/pale-lumen-vista/frames/White-Mat.plv
LIST
diff -u "$work/expected.txt" "$work/files.txt" >&2 || fail "the package's files differ from the list"
share="$work/root/usr/share"

# The packaged programs run from the unpacked root.
"$work/root/usr/bin/plv" check "$share/pale-lumen-vista/frames/"*.plv >"$work/check.txt" || {
  cat "$work/check.txt" >&2
  fail "a bundled frame does not check"
}

desktop-file-validate "$share/applications/pale-lumen-vista.desktop" || fail "desktop-file-validate"
grep -qx 'MimeType=application/x-pale-lumen-vista-frame;' "$share/applications/pale-lumen-vista.desktop" ||
  fail "the desktop entry does not open frame packages"
appstreamcli validate --no-net "$share/metainfo/com.corvantix.PaleLumenVista.metainfo.xml" >"$work/appstream.txt" || {
  cat "$work/appstream.txt" >&2
  fail "appstreamcli validate"
}

# The MIME type, compiled on its own: the glob and the package signature name it.
mkdir -p "$work/mime/packages"
cp "$share/mime/packages/pale-lumen-vista.xml" "$work/mime/packages/"
XDG_DATA_HOME=$work update-mime-database "$work/mime" 2>"$work/mime.err" || { cat "$work/mime.err" >&2; fail "update-mime-database"; }
[ ! -s "$work/mime.err" ] || { cat "$work/mime.err" >&2; fail "update-mime-database complains"; }
grep -qx '50:application/x-pale-lumen-vista-frame:\*\.plv' "$work/mime/globs2" || fail "no *.plv glob: $(cat "$work/mime/globs2")"
grep -qa 'application/x-pale-lumen-vista-frame' "$work/mime/magic" || fail "no magic for the type"

# lintian: no errors (warnings are shown).
lintian --fail-on error "$deb" 2>/dev/null || fail "lintian reports errors"

# The dependencies resolve on this Debian (a simulation: nothing is installed).
apt-get install --simulate "$deb" >"$work/apt.txt" 2>&1 || { cat "$work/apt.txt" >&2; fail "apt-get cannot install it"; }
echo "PASS"
