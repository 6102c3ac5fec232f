#!/usr/bin/env bash
# Builds the libraries of the Windows build from Debian's own source packages, with Debian's
# mingw-w64 (cmake/mingw-w64-x86_64.cmake), into a folder outside the checkout:
#   zlib, libpng, libjpeg-turbo, libtiff, giflib, libzip (its AES through Windows' own crypto),
#   pixman and cairo (win32 fonts) as static libraries, GoogleTest for the tests, and
#   Qt 6 Widgets as DLLs (host tools from the installed Qt: QT_HOST_PATH=/usr).
#
#   scripts/windows-deps.sh      fills the folder when it is missing or stale, then prints its path
#
# The folder is ${PLV_WINDOWS_DEPS:-~/.cache/pale-lumen-vista/windows-deps-VERSION}. Its file
# "stamp" records the inputs it was built from (this script, the toolchain file, the compiler); a
# folder whose stamp differs is built again. A machine builds it once; a fresh one inside the test
# command (about half an hour on two cores, most of it Qt).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

recipe_version=1
deps=${PLV_WINDOWS_DEPS:-$HOME/.cache/pale-lumen-vista/windows-deps-$recipe_version}
toolchain=$root/cmake/mingw-w64-x86_64.cmake
triplet=x86_64-w64-mingw32
jobs=${PLV_JOBS:-$(nproc)}

# Debian source versions, pinned for a reproducible build. Debian's archive keeps the newest
# version of each suite; when a pinned one is gone, the newest one offered is taken instead.
sources=(
  "zlib 1:1.2.13.dfsg-1"
  "libpng1.6 1.6.39-2+deb12u5"
  "libjpeg-turbo 1:2.1.5-2"
  "tiff 4.5.0-6+deb12u4"
  "giflib 5.2.1-2.5+deb12u1"
  "libzip 1.7.3-1"
  "pixman 0.42.2-1"
  "cairo 1.16.0-7"
  "googletest 1.12.1-0.2"
  "qt6-base 6.4.2+dfsg-10"
)
qt_version=6.4.2

stamp() {
  {
    echo "recipe $recipe_version"
    sha256sum "$0" "$toolchain" | cut -d' ' -f1
    "$triplet-g++-posix" --version | head -n1
    dpkg-query -W -f='${Version}\n' qt6-base-dev
  } | sha256sum | cut -d' ' -f1
}

log() { printf '[windows-deps] %s\n' "$*" >&2; }

mkdir -p "$(dirname "$deps")"
exec 9>"$deps.lock"
flock 9
want=$(stamp)
if [ "$(cat "$deps/stamp" 2>/dev/null)" = "$want" ]; then
  echo "$deps"
  exit 0
fi

host_qt=$(dpkg-query -W -f='${Version}' qt6-base-dev)
case $host_qt in
  "$qt_version"+*) ;;
  *) log "the host Qt is $host_qt; the Windows Qt is built from $qt_version and needs the same host tools"; exit 1 ;;
esac

log "building the Windows libraries into $deps (a few minutes, Qt about half an hour on two cores)"
started=$SECONDS
rm -rf "$deps"
mkdir -p "$deps"
work=$(mktemp -d "${TMPDIR:-/tmp}/plv-windows-deps.XXXXXX")
trap 'rm -rf "$work"' EXIT

# --- Sources: apt-get source with a private apt configuration whose deb-src entries are the
# machine's own deb entries, so nothing in the system's apt configuration changes.
apt_dir=$work/apt
mkdir -p "$apt_dir/sources.list.d" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$work/downloads"
for f in /etc/apt/sources.list.d/*.sources; do
  [ -f "$f" ] && sed -E 's/^Types:.*/Types: deb-src/' "$f" >"$apt_dir/sources.list.d/$(basename "$f")"
done
for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
  [ -f "$f" ] && sed -nE 's/^deb[[:space:]]/deb-src /p' "$f" >>"$apt_dir/sources.list.d/machine.list"
done
apt_options=(-o Dir::Etc::SourceList=/dev/null -o "Dir::Etc::SourceParts=$apt_dir/sources.list.d"
             -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache" -o APT::Sandbox::User=root)
apt-get "${apt_options[@]}" -qq update

# fetch NAME VERSION: unpacks the source package (Debian's patches applied) into $work/NAME.
fetch() {
  local name=$1 version=$2 dsc
  (cd "$work/downloads" && apt-get "${apt_options[@]}" -qq source --download-only "$name=$version" >/dev/null 2>&1) ||
    (cd "$work/downloads" && apt-get "${apt_options[@]}" -qq source --download-only "$name" >/dev/null 2>&1) || true
  dsc=$(ls "$work/downloads/${name}_"*.dsc 2>/dev/null | head -n1 || true)
  if [ -n "$dsc" ] && dpkg-source --no-check -x "$dsc" "$work/$name" >/dev/null 2>&1; then
    log "$(basename "$dsc" .dsc)"
    return
  fi
  # The archive may lack a package's Debian part (it happened with pixman): the upstream source
  # alone is what Debian builds from, without its packaging.
  local orig
  orig=$(ls "$work/downloads/${name}_"*.orig.tar.* 2>/dev/null | head -n1 || true)
  [ -n "$orig" ] || { log "cannot fetch the source package $name"; exit 1; }
  log "$(basename "$orig") (upstream source: the Debian part could not be fetched)"
  rm -rf "$work/$name"
  mkdir -p "$work/$name"
  tar -xf "$orig" -C "$work/$name" --strip-components=1
}

for entry in "${sources[@]}"; do
  fetch ${entry}
done
# Qt 6.4's Windows plugin asks for more than this configuration has: an OpenGL class under
# "dynamicgl" alone, and the DirectWrite font database, which QtGui builds only with Direct2D.
# Without OpenGL or Direct2D those branches have nothing to do (GDI fonts serve).
qt_windows=$work/qt6-base/src/plugins/platforms/windows
sed -i '/^static inline bool isSoftwareGl()/,/^}/ s/^#if QT_CONFIG(dynamicgl)$/#if QT_CONFIG(dynamicgl) \&\& QT_CONFIG(opengl)/' \
  "$qt_windows/qwindowswindow.cpp"
sed -i '/^#if QT_CONFIG(directwrite3)$/{N;/FontDatabaseDirectWrite/s/^#if QT_CONFIG(directwrite3)/#if QT_CONFIG(directwrite3) \&\& QT_CONFIG(direct2d)/}' \
  "$qt_windows/qwindowsintegration.cpp"

# --- Builds. Everything static except Qt; the compilers of the toolchain file everywhere.
export PKG_CONFIG_LIBDIR=$deps/lib/pkgconfig
export PKG_CONFIG_PATH=
cmake_options=(-G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DPLV_WINDOWS_DEPS="$deps"
               -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$deps" -DBUILD_SHARED_LIBS=OFF
               -DCMAKE_C_COMPILER_LAUNCHER= -DCMAKE_CXX_COMPILER_LAUNCHER=)
autotools_env=(CC="$triplet-gcc-posix" CXX="$triplet-g++-posix" AR="$triplet-ar" RANLIB="$triplet-ranlib"
               CPPFLAGS="-I$deps/include" CFLAGS="-O2" LDFLAGS="-L$deps/lib")

cmake_build() {  # cmake_build NAME [OPTION...]
  local name=$1
  shift
  log "building $name"
  cmake -S "$work/$name" -B "$work/build-$name" "${cmake_options[@]}" "$@" >"$work/$name.log" 2>&1 &&
    cmake --build "$work/build-$name" --parallel "$jobs" >>"$work/$name.log" 2>&1 &&
    cmake --install "$work/build-$name" >>"$work/$name.log" 2>&1 ||
    { tail -n 40 "$work/$name.log" >&2; log "$name failed"; exit 1; }
}

autotools_build() {  # autotools_build NAME MAKE-SUBDIR [CONFIGURE-OPTION...]
  local name=$1 subdir=$2
  shift 2
  log "building $name"
  # Debian's patches touch configure.ac and Makefile.am for its Linux libraries; the shipped
  # generated files stay in force (the patches to the code are applied all the same).
  (cd "$work/$name" &&
    find . \( -name aclocal.m4 -o -name configure -o -name Makefile.in -o -name config.h.in \) -exec touch {} + &&
    env "${autotools_env[@]}" ./configure --host=$triplet --prefix="$deps" --disable-shared --enable-static "$@" &&
    make -C "$subdir" -j "$jobs" && make -C "$subdir" install) >"$work/$name.log" 2>&1 ||
    { tail -n 40 "$work/$name.log" >&2; log "$name failed"; exit 1; }
  # The pkg-config files are installed by "make" in the top folder, which would build the tests
  # too. (A "-uninstalled" one would win over the installed one and point into the build.)
  mkdir -p "$deps/lib/pkgconfig"
  find "$work/$name" -maxdepth 2 -name '*.pc' ! -name '*-uninstalled.pc' -exec cp {} "$deps/lib/pkgconfig/" \;
}

# c_library NAME LIBRARY "SOURCES" "HEADERS": a library of plain C files compiled one by one.
c_library() {
  local name=$1 library=$2 sources=$3 headers=$4 c
  log "building $name"
  (cd "$work/$name" &&
    for c in $sources; do
      "$triplet-gcc-posix" -O2 -c "$c.c" -o "$c.o" || exit 1
    done &&
    "$triplet-ar" rcs "$library" ./*.o && cp "$library" "$deps/lib/" && cp $headers "$deps/include/") >"$work/$name.log" 2>&1 ||
    { tail -n 40 "$work/$name.log" >&2; log "$name failed"; exit 1; }
}

mkdir -p "$deps/lib" "$deps/include"
c_library zlib libz.a "adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback inffast inflate inftrees
  trees uncompr zutil" "zlib.h zconf.h"
cmake_build libpng1.6 -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF -DPNG_BUILD_ZLIB=OFF \
  -DZLIB_ROOT="$deps" -DZLIB_USE_STATIC_LIBS=ON -DSKIP_INSTALL_PROGRAMS=ON
cmake_build libjpeg-turbo -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF -DWITH_JPEG8=OFF \
  -DCMAKE_ASM_NASM_COMPILER=nasm
cmake_build tiff -Dtiff-tools=OFF -Dtiff-tests=OFF -Dtiff-contrib=OFF -Dtiff-docs=OFF -Dcxx=OFF \
  -Djpeg=ON -Dzlib=ON -Dold-jpeg=ON -Dlzma=OFF -Dzstd=OFF -Dwebp=OFF -Djbig=OFF -Dlerc=OFF -Dlibdeflate=OFF \
  -Dpixarlog=ON -DZLIB_ROOT="$deps"
cmake_build libzip -DENABLE_WINDOWS_CRYPTO=ON -DENABLE_OPENSSL=OFF -DENABLE_GNUTLS=OFF -DENABLE_MBEDTLS=OFF \
  -DENABLE_COMMONCRYPTO=OFF -DENABLE_BZIP2=OFF -DENABLE_LZMA=OFF -DBUILD_TOOLS=OFF -DBUILD_REGRESS=OFF \
  -DBUILD_EXAMPLES=OFF -DBUILD_DOC=OFF -DZLIB_ROOT="$deps"
cmake_build googletest -Dgtest_disable_pthreads=OFF -DBUILD_GMOCK=ON

c_library giflib libgif.a "dgif_lib egif_lib gifalloc gif_err gif_font gif_hash openbsd-reallocarray" gif_lib.h

autotools_build pixman pixman --disable-gtk --disable-libpng --disable-openmp
# cairo: the image surface with win32 fonts (the metafile player's text), nothing else.
autotools_build cairo src CPPFLAGS="-I$deps/include -DCAIRO_WIN32_STATIC_BUILD" \
  --enable-win32=yes --enable-win32-font=yes --disable-xlib --disable-xcb --disable-xlib-xrender \
  --disable-ft --disable-fc --disable-png --disable-ps --disable-pdf --disable-svg --disable-script \
  --disable-interpreter --disable-trace --disable-gobject --disable-egl --disable-glx --disable-wgl \
  --disable-full-testing --disable-valgrind --disable-symbol-lookup

log "building Qt $qt_version (Widgets, as DLLs)"
cmake -S "$work/qt6-base" -B "$work/build-qt" "${cmake_options[@]}" -DBUILD_SHARED_LIBS=ON \
  -DCMAKE_INSTALL_PREFIX="$deps/qt" \
  -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
  -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF \
  -DFEATURE_network=OFF -DFEATURE_sql=OFF -DFEATURE_dbus=OFF -DFEATURE_opengl=OFF -DFEATURE_printsupport=OFF \
  -DFEATURE_testlib=OFF -DFEATURE_concurrent=OFF -DFEATURE_xml=OFF -DFEATURE_vulkan=OFF -DFEATURE_tabletevent=OFF \
  -DFEATURE_system_zlib=OFF -DFEATURE_system_png=OFF -DFEATURE_system_jpeg=OFF -DFEATURE_jpeg=OFF -DFEATURE_gif=OFF \
  -DFEATURE_system_pcre2=OFF -DFEATURE_system_harfbuzz=OFF -DFEATURE_system_doubleconversion=OFF \
  -DFEATURE_freetype=OFF -DFEATURE_fontconfig=OFF -DFEATURE_zstd=OFF -DFEATURE_icu=OFF -DFEATURE_glib=OFF \
  -DFEATURE_direct2d=OFF -DFEATURE_androiddeployqt=OFF >"$work/qt.log" 2>&1 &&
  cmake --build "$work/build-qt" --parallel "$jobs" >>"$work/qt.log" 2>&1 &&
  cmake --install "$work/build-qt" >>"$work/qt.log" 2>&1 ||
  { tail -n 60 "$work/qt.log" >&2; log "Qt failed"; exit 1; }

{
  echo "Built by scripts/windows-deps.sh in $((SECONDS - started)) s from:"
  ls "$work/downloads" | grep -E '\.dsc$|\.orig\.tar' || true
} >"$deps/SOURCES"
echo "$want" >"$deps/stamp"
log "done in $((SECONDS - started)) s"
echo "$deps"
