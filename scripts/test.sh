#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test: the normal
# build, the same tests under AddressSanitizer and UndefinedBehaviorSanitizer,
# a bounded fuzzing run of every input surface (FUZZ_SECONDS for each
# target, default 20; twice that for the key processor), and the Windows
# cross build with its tests under Wine, and the web page (movrelta.html)
# with its tests in headless Chromium.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh test

echo "== normal build"
cmake --preset default
cmake --build --preset default
ctest --preset default

echo "== sanitizer build"
cmake --preset sanitize
cmake --build --preset sanitize
ctest --preset sanitize

echo "== fuzzing"
cmake --preset fuzz
cmake --build --preset fuzz
each=${FUZZ_SECONDS:-20}
fuzz() { # target, seconds, max_len, seed corpus (optional)
  local corpus=build/fuzz/corpus_$1
  mkdir -p "$corpus"
  echo "-- $1 for $2 s"
  "build/fuzz/fuzz/$1" -max_total_time="$2" -max_len="$3" -print_final_stats=1 "$corpus" "${@:4}"
}
fuzz keyproc_fuzz $(( each * 2 )) 512 fuzz/corpus
fuzz cli_fuzz "$each" 512 fuzz/cli_corpus
fuzz amount_fuzz "$each" 256 fuzz/amount_corpus
fuzz factor_fuzz "$each" 256 fuzz/factor_corpus
fuzz span_fuzz "$each" 256 fuzz/span_corpus
fuzz pastelist_fuzz "$each" 1024 fuzz/pastelist_corpus
fuzz tape_fuzz "$each" 128 fuzz/tape_corpus
fuzz tapefile_fuzz "$each" 4096 fuzz/tapefile_corpus
fuzz ini_fuzz "$each" 4096 fuzz/ini_corpus
fuzz settings_fuzz "$each" 4096 fuzz/settings_corpus
fuzz query_fuzz "$each" 512
# The Windows front end's console text conversions.
fuzz wide_fuzz "$each" 256

echo "== Windows cross build (MinGW-w64), tests under Wine"
windows_start=$SECONDS
cmake --preset windows-cross
cmake --build --preset windows-cross
# windows.cli_calls is the call list below without the comparison with this
# system's build; run it once, with the comparison.
ctest --preset windows-cross -E '^windows\.cli_calls$'
# The same calls on this system's build must print the same bytes.
export WINEPREFIX="$PWD/build/windows-cross/wineprefix"
bash tests/win32/cli-checks.sh cmake/wine-run.sh build/windows-cross/cli/movrelta-cli.exe \
  build/default/cli/movrelta-cli </dev/null
# The README's call, as a user types it, through the wine64 that install-deps.sh
# provides, in the C locale (that of cron jobs and bare CI runners).
shown=$(env -i PATH="$PATH" HOME="$HOME" WINEPREFIX="$WINEPREFIX" LC_ALL=C WINEDEBUG=-all \
  wine64 build/windows-cross/cli/movrelta-cli.exe '2時37分+5時10分=' </dev/null)
if [ "$shown" != '   1日   0時   0分  ' ]; then
  echo "FAIL: wine64 movrelta-cli.exe '2時37分+5時10分=' in the C locale printed '$shown'" >&2
  exit 1
fi
cmake/wine-run.sh --stop
unset WINEPREFIX
echo "Windows step: $((SECONDS - windows_start)) s"

echo "== web page (Emscripten), tests in headless Chromium"
cmake --preset web
cmake --build --preset web
ctest --preset web
# The terminal program built with em++ under node prints the same bytes as
# this system's build.
bash tests/win32/cli-checks.sh node build/web/cli/movrelta-cli.js build/default/cli/movrelta-cli \
  </dev/null

echo "All tests passed."
