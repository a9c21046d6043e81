#!/usr/bin/env bash
# Installs what building and running the programs needs and is missing,
# builds them without the tests and benchmarks (build/run) and starts the
# calculator window. Arguments are passed on, e.g. scripts/run.sh -rpn
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh run
cmake --preset run >/dev/null
cmake --build --preset run
exec build/run/window/movrelta "$@"
