#!/usr/bin/env bash
# Installs what Movrelta needs on Debian 12, only what is missing; run as
# root (or with sudo available).
#   install-deps.sh run    building and running the programs (scripts/run.sh)
#   install-deps.sh test   that and everything the tests, the fuzzing, the
#                          packaging checks and the Windows build under Wine
#                          need (scripts/test.sh); the default
set -euo pipefail

what=${1:-test}
case $what in
  run | test) ;;
  *)
    echo "usage: $0 [run|test]" >&2
    exit 2
    ;;
esac

run_packages=(
  # toolchain
  build-essential cmake ninja-build pkg-config
  # the window (libgl-dev: Qt's CMake files ask for OpenGL's headers)
  qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins libgl-dev
  # Qt's own Japanese texts (the edit boxes' menu, the standard buttons)
  qt6-translations-l10n
  # asks the X11 window manager for the window frame before showing it
  libxcb1-dev
  # fonts for the window: a fixed-pitch Japanese Gothic and a Latin sans
  fonts-ipafont-gothic fonts-dejavu-core
)

test_packages=(
  # the fuzzing build (clang with libFuzzer and the sanitizers' run-time)
  clang libclang-rt-14-dev
  # tests and benchmarks
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  # the native window on Wayland desktops (without it Qt uses X11 there),
  # which the Wayland end-to-end check runs
  qt6-wayland
  # the start-up benchmark sees the first paint through the DAMAGE extension
  libxcb-damage0-dev
  # headless end-to-end checks and screenshots; xclip for the clipboard checks
  xvfb xauth xdotool xclip x11-utils at-spi2-core python3 python3-pyatspi dbus-x11
  # the screen reader whose speech the end-to-end check reads, and the
  # speech service it talks to (its dummy output module)
  orca speech-dispatcher
  # a real window manager for the end-to-end pass with window frames; a
  # headless Wayland compositor for the pass as a Wayland client
  openbox weston
  # opens an exported tape CSV the way a spreadsheet user would
  libreoffice-calc-nogui
  # desktop integration and packaging checks
  desktop-file-utils appstream dpkg-dev file groff-base lintian
  # checks the Windows resource script
  binutils-mingw-w64-x86-64
  # the Windows cross build (GoogleTest from the googletest sources above)
  # and Wine to run it (wine: the `wine` command; wine64 alone has none on
  # PATH, see the wrapper below)
  g++-mingw-w64-x86-64-posix wine64 wine
  # Wine's own fonts (Tahoma, the Windows window's control font)
  fonts-wine
  # the Windows installer: wixl builds the MSI, msitools' msiinfo reads its
  # tables back, osslsigncode signs the programs and the MSI, openssl makes
  # the throw-away certificate of the signing test
  wixl msitools osslsigncode openssl
  # the web page: em++ builds it, terser makes its script small, fonttools
  # cuts the display font's subset into it, and headless Chromium driven by chromedriver runs its tests
  emscripten terser python3-fonttools chromium chromium-driver python3-selenium
)

packages=("${run_packages[@]}")
[ "$what" = run ] || packages+=("${test_packages[@]}")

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

# Debian's wine64 package puts its loader in /usr/lib/wine only, so the
# `wine64 program.exe` that users and the README type finds nothing. A small
# wrapper provides it. Wine turns the Unix command line into UTF-16 with the
# locale's character set; in the C or POSIX locale (CI, `env -i`, cron) that
# is ASCII and every Japanese key would arrive as garbage, so there the
# wrapper runs Wine in C.UTF-8, which every Debian system has. A locale with
# another real character set (EUC-JP, say) is kept: the terminal sends its
# bytes in that set, and Wine converts them correctly.
[ "$what" = test ] || exit 0

wrapper_marker="made by Movrelta's scripts/install-deps.sh"
if [ -x /usr/lib/wine/wine64 ] && { ! command -v wine64 >/dev/null 2>&1 ||
  grep -qF "$wrapper_marker" /usr/local/bin/wine64 2>/dev/null; }; then
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  wrapper=$(mktemp)
  cat >"$wrapper" <<WRAPPER
#!/bin/sh
# wine64 for Debian's wine64 package, $wrapper_marker.
WRAPPER
  cat >>"$wrapper" <<'WRAPPER'
# In the C locale, whose character set is ASCII, Wine runs in C.UTF-8 so that
# non-ASCII command-line arguments (UTF-8 from the terminal) reach the program.
case "$(locale charmap 2>/dev/null)" in
  ANSI_X3.4-1968 | "")
    LC_ALL=C.UTF-8
    export LC_ALL
    ;;
esac
# As Debian's own wine script does for a 64-bit-only Wine: further Windows
# programs are started through this loader, and Wine's notes on what it does
# not implement stay quiet unless asked for.
: "${WINELOADER:=/usr/lib/wine/wine64}" "${WINEDEBUG:=fixme-all}"
export WINELOADER WINEDEBUG
exec /usr/lib/wine/wine64 "$@"
WRAPPER
  if ! cmp -s "$wrapper" /usr/local/bin/wine64; then
    echo "Installing /usr/local/bin/wine64"
    "${sudo_cmd[@]}" install -m 755 "$wrapper" /usr/local/bin/wine64
  fi
  rm -f "$wrapper"
fi
