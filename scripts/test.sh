#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test: the normal
# build, the same tests under AddressSanitizer and UndefinedBehaviorSanitizer,
# a bounded fuzzing run of every input surface (FUZZ_SECONDS for each
# target, default 20; twice that for the key processor), and the Windows
# cross build with its tests under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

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
fuzz() { # target, seconds, seed corpus, max_len
  local corpus=build/fuzz/corpus_$1
  mkdir -p "$corpus"
  echo "-- $1 for $2 s"
  "build/fuzz/fuzz/$1" -max_total_time="$2" -max_len="$4" -print_final_stats=1 "$corpus" "$3"
}
fuzz keyproc_fuzz $(( each * 2 )) fuzz/corpus 512
fuzz cli_fuzz "$each" fuzz/cli_corpus 512
fuzz amount_fuzz "$each" fuzz/amount_corpus 256
fuzz tape_fuzz "$each" fuzz/tape_corpus 128
fuzz tapefile_fuzz "$each" fuzz/tapefile_corpus 4096
fuzz settings_fuzz "$each" fuzz/settings_corpus 4096

echo "== Windows cross build (MinGW-w64), tests under Wine"
windows_start=$SECONDS
cmake --preset windows-cross
cmake --build --preset windows-cross
ctest --preset windows-cross
# The same calls on this system's build must print the same bytes.
export WINEPREFIX="$PWD/build/windows-cross/wineprefix"
bash tests/windows/cli-checks.sh cmake/wine-run.sh build/windows-cross/cli/movrelta-cli.exe \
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
# Its console text conversions, fuzzed briefly (built by the fuzz preset).
mkdir -p build/fuzz/wide_corpus
build/fuzz/fuzz/wide_fuzz -max_total_time="${WIDE_FUZZ_SECONDS:-15}" -max_len=256 \
  -print_final_stats=1 build/fuzz/wide_corpus
echo "Windows step: $((SECONDS - windows_start)) s"

echo "All tests passed."
