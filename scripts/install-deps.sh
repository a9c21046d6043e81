#!/usr/bin/env bash
# Installs what building, running and testing Movrelta needs on Debian 12.
# Only missing packages are installed; run as root (or with sudo available).
set -euo pipefail

packages=(
  # toolchain
  build-essential cmake ninja-build clang libclang-rt-14-dev pkg-config
  # tests and benchmarks
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  # the window
  qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins libgl-dev
  # asks the X11 window manager for the window frame before showing it
  libxcb1-dev
  # fonts for the window: a fixed-pitch Japanese Gothic and a Latin sans
  fonts-ipafont-gothic fonts-dejavu-core
  # headless end-to-end checks and screenshots
  xvfb xauth xdotool xclip x11-utils at-spi2-core python3 python3-pyatspi dbus-x11
  # a real window manager for the end-to-end pass with window frames
  openbox
  # puts text on the X clipboard for the end-to-end paste checks
  xclip
  # desktop integration and packaging checks
  desktop-file-utils appstream dpkg-dev file groff-base lintian
  # checks the Windows resource script
  binutils-mingw-w64-x86-64
  # the Windows cross build (GoogleTest from the googletest sources above)
  # and Wine to run it (wine: the `wine` command; wine64 alone has none on PATH)
  g++-mingw-w64-x86-64-posix wine64 wine
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  echo "Installing: ${missing[*]}"
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
