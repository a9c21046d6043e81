#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test: the normal
# build, the same tests under AddressSanitizer and UndefinedBehaviorSanitizer,
# and a bounded fuzzing run of every input surface (FUZZ_SECONDS in all,
# default 100: two fifths for the key processor, a fifth each for the amount
# reader, the tape record and the tape file reader).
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
total=${FUZZ_SECONDS:-100}
fuzz() { # target, seconds, seed corpus, max_len
  local corpus=build/fuzz/corpus_$1
  mkdir -p "$corpus"
  echo "-- $1 for $2 s"
  "build/fuzz/fuzz/$1" -max_total_time="$2" -max_len="$4" -print_final_stats=1 "$corpus" "$3"
}
fifth=$(( total / 5 > 0 ? total / 5 : 1 ))
fuzz keyproc_fuzz $(( 2 * fifth )) fuzz/corpus 512
fuzz amount_fuzz "$fifth" fuzz/amount_corpus 256
fuzz tape_fuzz "$fifth" fuzz/tape_corpus 128
fuzz tapefile_fuzz "$fifth" fuzz/tapefile_corpus 4096

echo "All tests passed."
