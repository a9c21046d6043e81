#!/usr/bin/env bash
# Makes a Wine prefix for the window's tests, quietly and once:
#   wine-prefix.sh PREFIX
# - no Mono or Gecko installers, no menu entries or file associations written
#   into the user's desktop (winemenubuilder off), no crash dialogs;
# - Wine's own TrueType fonts (Tahoma among them) in C:\windows\Fonts: Debian's
#   Wine 8 does not look for them in /usr/share/wine/fonts, and Tahoma would be
#   replaced by whatever fontconfig offers;
# - a Japanese font: IPAGothic answers for "ＭＳ ゴシック", "MS Gothic" and
#   "MS UI Gothic" (the font Wine links behind Tahoma for Japanese glyphs);
#   Tahoma is Wine's own;
# - 96 pixels per inch.
# A prefix already made is left as it is; a half-made one is made anew.
set -euo pipefail

prefix=${1:?usage: wine-prefix.sh PREFIX}
font=/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf
done_mark="$prefix/.movrelta-window-prefix"

# shellcheck source=../../cmake/wine-tools.sh
source "$(dirname "${BASH_SOURCE[0]}")/../../cmake/wine-tools.sh"
export WINEPREFIX="$prefix" WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
if [ "$(locale charmap 2>/dev/null)" != "UTF-8" ]; then
  export LC_ALL=C.UTF-8
fi
# Made without a display: wineboot then opens no window.
unset DISPLAY WAYLAND_DISPLAY

if [ ! -f "$font" ]; then
  echo "wine-prefix: $font is missing (install fonts-ipafont-gothic)" >&2
  exit 1
fi
if [ ! -f /usr/share/wine/fonts/tahoma.ttf ]; then
  echo "wine-prefix: Wine's Tahoma is missing (install fonts-wine)" >&2
  exit 1
fi

mkdir -p "$(dirname "$prefix")"
exec 9>"$prefix.lock"
flock 9
if [ -f "$done_mark" ]; then
  exit 0
fi
rm -rf "$prefix"

"$wine" wineboot.exe --init >/dev/null 2>&1 </dev/null || true
"$wineserver" -w
if [ ! -f "$prefix/system.reg" ]; then
  echo "wine-prefix: could not make the Wine prefix $prefix" >&2
  exit 1
fi

# The fonts inside C:\windows\Fonts, as on a Japanese Windows.
fonts_dir="$prefix/drive_c/windows/Fonts"
for own in /usr/share/wine/fonts/*.ttf; do
  [ -e "$fonts_dir/$(basename "$own")" ] || ln -s "$own" "$fonts_dir/"
done
ln -sf "$font" "$fonts_dir/ipag.ttf"

# regedit reads UTF-16 with a byte-order mark: the Japanese face name stays whole.
reg=$(mktemp --suffix=.reg)
trap 'rm -f "$reg"' EXIT
{
  printf '\xff\xfe'
  sed 's/$/\r/' <<'REG' | iconv -f UTF-8 -t UTF-16LE
Windows Registry Editor Version 5.00

[HKEY_LOCAL_MACHINE\Software\Microsoft\Windows NT\CurrentVersion\Fonts]
"IPAGothic (TrueType)"="ipag.ttf"

[HKEY_LOCAL_MACHINE\Software\Microsoft\Windows NT\CurrentVersion\FontSubstitutes]
"ＭＳ ゴシック"="IPAGothic"
"MS Gothic"="IPAGothic"
"MS UI Gothic"="IPAGothic"

[HKEY_CURRENT_USER\Software\Wine\Fonts\Replacements]
"ＭＳ ゴシック"="IPAGothic"
"MS Gothic"="IPAGothic"
"MS UI Gothic"="IPAGothic"

[HKEY_CURRENT_USER\Control Panel\Desktop]
"LogPixels"=dword:00000060

[HKEY_LOCAL_MACHINE\System\CurrentControlSet\Hardware Profiles\Current\Software\Fonts]
"LogPixels"=dword:00000060

[HKEY_CURRENT_USER\Software\Wine\DllOverrides]
"winemenubuilder.exe"=""
"mscoree"=""
"mshtml"=""

[HKEY_CURRENT_USER\Software\Wine\WineDbg]
"ShowCrashDialog"=dword:00000000
REG
} >"$reg"
"$wine" regedit.exe /S "Z:${reg//\//\\}" >/dev/null 2>&1 </dev/null
"$wineserver" -w
touch "$done_mark"
