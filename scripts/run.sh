#!/usr/bin/env bash
# Installs what is missing, builds Movrelta and starts the calculator window.
# Arguments are passed on, e.g. scripts/run.sh -rpn
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default
exec build/default/window/movrelta "$@"
