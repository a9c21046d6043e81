#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test: the normal
# build, the same tests under AddressSanitizer and UndefinedBehaviorSanitizer,
# and a bounded fuzzing run of the key processor and of the tape file reader
# (FUZZ_SECONDS each, default 60).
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
corpus=build/fuzz/corpus
mkdir -p "$corpus"
build/fuzz/fuzz/keyproc_fuzz -max_total_time="${FUZZ_SECONDS:-60}" -max_len=512 \
  -print_final_stats=1 "$corpus" fuzz/corpus
mkdir -p build/fuzz/corpus-tapefile
build/fuzz/fuzz/tapefile_fuzz -max_total_time="${FUZZ_SECONDS:-60}" -max_len=4096 \
  -print_final_stats=1 build/fuzz/corpus-tapefile fuzz/corpus-tapefile

echo "All tests passed."
