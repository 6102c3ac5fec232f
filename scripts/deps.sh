#!/usr/bin/env bash
# Installs the Debian packages the project needs that this machine lacks.
#   scripts/deps.sh build   compilers, libraries, and what the run command needs
#   scripts/deps.sh test    all of the above, and the tools of the tests (Xvfb desktop, image tools, zip tools,
#                           the Debian package's checkers, the desktop's MIME and opening tools)
set -euo pipefail

build_packages=(
  cmake ninja-build g++ pkg-config ccache
  qt6-base-dev libx11-dev libxext-dev libxcb1-dev
  libjpeg62-turbo-dev libpng-dev zlib1g-dev libtiff-dev libgif-dev libzip-dev libssl-dev libcairo2-dev
  libgtest-dev libgmock-dev libbenchmark-dev libpixman-1-dev
  fonts-dejavu-core fonts-liberation2
  xvfb openbox x11-utils x11-xserver-utils imagemagick
)
test_packages=(
  clang libclang-rt-14-dev
  xcompmgr trayer xdotool xauth
  netpbm libjpeg-turbo-progs zip unzip p7zip-full
  dpkg-dev lintian appstream desktop-file-utils shared-mime-info xdg-utils libfile-mimeinfo-perl
  libtiff-tools
)

packages=("${build_packages[@]}")
if [ "${1:-build}" = test ]; then
  packages+=("${test_packages[@]}")
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
