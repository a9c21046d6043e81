# Sourced by the scripts that run Wine: finds its loader and server (Debian's
# wine64 first) and exports them as WINELOADER and WINESERVER, also kept in
# $wine and $wineserver. Without Wine the calling script ends with status 127.

find_wine_tool() {
  local name
  for name in "$@"; do
    if [ -x "$name" ]; then
      echo "$name"
      return
    elif command -v "$name" >/dev/null 2>&1; then
      command -v "$name"
      return
    fi
  done
  echo "${0##*/}: none of $* found (install wine64)" >&2
  exit 127
}

wine=$(find_wine_tool /usr/lib/wine/wine64 wine64 wine)
wineserver=$(find_wine_tool /usr/lib/wine/wineserver64 wineserver64 wineserver)
export WINELOADER="$wine" WINESERVER="$wineserver"
