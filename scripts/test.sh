#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test: the normal
# build, the same tests under AddressSanitizer and UndefinedBehaviorSanitizer,
# and bounded fuzzing runs of the key processor and the settings file reader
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
settings_corpus=build/fuzz/settings-corpus
mkdir -p "$settings_corpus"
build/fuzz/fuzz/settings_fuzz -max_total_time="${FUZZ_SECONDS:-60}" -max_len=4096 \
  -print_final_stats=1 "$settings_corpus" fuzz/settings_corpus

echo "All tests passed."
