#!/usr/bin/env bash
# Installs what is missing, builds Movrelta and starts the calculator window.
# Arguments are passed on, e.g. scripts/run.sh -rpn
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default

app=build/default/window/movrelta
if [ ! -x "$app" ]; then
  echo "The window is not built yet; here is the terminal front end instead:"
  build/default/cli/movrelta-cli '2時37分+5時10分='
  exit 0
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "movrelta: no display found (neither DISPLAY nor WAYLAND_DISPLAY is set)." >&2
  echo "Start it from a desktop session, or try: xvfb-run -a $app" >&2
  exit 1
fi
exec "$app" "$@"
