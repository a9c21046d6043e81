#!/usr/bin/env bash
# Runs a Windows program under Wine with no display: quiet, in a Wine prefix
# made on first use (WINEPREFIX, by default one under TMPDIR that can be
# thrown away). The exit status is the program's.
set -euo pipefail

# shellcheck source=wine-tools.sh
source "$(dirname "${BASH_SOURCE[0]}")/wine-tools.sh"
export WINEPREFIX="${WINEPREFIX:-${TMPDIR:-/tmp}/movrelta-wine-$(id -u)}"
export WINEDEBUG=-all
# No Mono or Gecko: their installers would ask through a dialog.
export WINEDLLOVERRIDES="mscoree,mshtml="
# Wine turns the Unix command line into UTF-16 with the locale's character
# set: in the C locale every Japanese key would arrive as Latin-1 garbage.
if [ "$(locale charmap 2>/dev/null)" != "UTF-8" ]; then
  export LC_ALL=C.UTF-8
fi
# Without a display Wine opens no window, not even wineboot's progress box.
unset DISPLAY WAYLAND_DISPLAY

# "wine-run.sh --stop" ends the server of the prefix and Wine's services.
if [ "${1:-}" = --stop ]; then
  "$wineserver" -k 2>/dev/null || true
  exit 0
fi

if [ ! -f "$WINEPREFIX/system.reg" ]; then
  mkdir -p "$(dirname "$WINEPREFIX")"
  (
    flock 9
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
      "$wine" wineboot.exe --init >/dev/null 2>&1 </dev/null || true
      "$wineserver" -w
      if [ ! -f "$WINEPREFIX/system.reg" ]; then
        echo "wine-run: could not make the Wine prefix $WINEPREFIX" >&2
        exit 1
      fi
    fi
  ) 9>"$WINEPREFIX.lock"
fi

# One server, with Wine's own services, for a series of runs: it stays ten
# seconds after the last program ends instead of being started anew for each.
# The services are started here, away from the program's output: they outlive
# it, and would keep a caller's pipe open (a test runner waits for that).
if "$wineserver" -p10 </dev/null >/dev/null 2>&1; then
  "$wine" cmd.exe /c exit </dev/null >/dev/null 2>&1 || true
fi

exec "$wine" "$@"
