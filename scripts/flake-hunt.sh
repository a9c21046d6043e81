#!/usr/bin/env bash
# Runs the end-to-end tests (the Linux window under Xvfb, with a window
# manager and as a Wayland client, the screen reader's speech, the
# installed window's screenshots, the Windows window and installer under
# Wine, and the web page in headless Chromium) again and again under a CPU
# load, and reports every failure with its log: a test that waits on a
# window must pass on a loaded machine every time. Not part of CI; run it
# after changing such a test.
#
#   scripts/flake-hunt.sh [-n ROUNDS] [-l BUSY_LOOPS] [-t REGEX] [PRESET...]
#
# ROUNDS: how often each test runs (default 5). BUSY_LOOPS: processes that
# keep a CPU busy meanwhile (default twice the number of CPUs; 0 for none).
# REGEX: only the end-to-end tests whose names it matches (grep -E).
# PRESET: the test presets whose builds are used (default: default,
# sanitize, windows-cross and web, each where it has been built). The tests run
# one at a time: the speech test takes its turn with the screen reader.
# The logs stay in build/flake-hunt/. Exits 1 when a test failed.
set -euo pipefail
cd "$(dirname "$0")/.."

rounds=5
loops=$(($(nproc) * 2))
only=
while getopts "n:l:t:h" option; do
  case $option in
    n) rounds=$OPTARG ;;
    l) loops=$OPTARG ;;
    t) only=$OPTARG ;;
    *)
      sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//'
      [ "$option" = h ] && exit 0
      exit 2
      ;;
  esac
done
shift $((OPTIND - 1))
[[ $rounds =~ ^[1-9][0-9]*$ ]] || { echo "ROUNDS must be a positive number" >&2; exit 2; }
[[ $loops =~ ^[0-9]+$ ]] || { echo "BUSY_LOOPS must be a number" >&2; exit 2; }
presets=("$@")
[ ${#presets[@]} -gt 0 ] || presets=(default sanitize windows-cross web)

# The end-to-end tests of each build, by name.
pattern() {
  case $1 in
    windows-cross) echo '^windows\.(window_end_to_end|msi_install)$' ;;
    web) echo '^web\.page_end_to_end$' ;;
    *) echo 'end_to_end|^install_window_scale$' ;;
  esac
}

logs=build/flake-hunt
rm -rf "$logs"
mkdir -p "$logs"

busy=()
stop_load() {
  local pid
  for pid in "${busy[@]}"; do
    kill "$pid" 2>/dev/null || true
  done
  for pid in "${busy[@]}"; do
    wait "$pid" 2>/dev/null || true
  done
  busy=()
}
trap stop_load EXIT
trap 'exit 130' INT TERM

declare -A tests
for preset in "${presets[@]}"; do
  if [ ! -f "build/$preset/CTestTestfile.cmake" ]; then
    echo "== $preset: not built (cmake --preset $preset && cmake --build --preset $preset), left out"
    continue
  fi
  # (ctest lists the set-up tests of their fixtures too: left to ctest.)
  names=$(ctest --preset "$preset" -N -R "$(pattern "$preset")" |
    sed -n 's/^ *Test *#[0-9]*: //p' | grep -E "$(pattern "$preset")" |
    grep -E -- "${only:-.}" || true)
  if [ -z "$names" ]; then
    echo "== $preset: no end-to-end test in its build, left out"
    continue
  fi
  tests[$preset]=$names
  echo "== $preset: $(wc -l <<<"$names") tests: $(tr '\n' ' ' <<<"$names")"
done
[ ${#tests[@]} -gt 0 ] || { echo "nothing to run: build first" >&2; exit 2; }

for ((i = 0; i < loops; i++)); do
  (while :; do :; done) &
  busy+=($!)
done
echo "== $rounds rounds under $loops busy loops on $(nproc) CPUs"

failures=()
skips=()
runs=0
started=$SECONDS
for ((round = 1; round <= rounds; round++)); do
  for preset in "${presets[@]}"; do
    [ -n "${tests[$preset]:-}" ] || continue
    while read -r name; do
      log=$logs/$preset.$name.$round.log
      runs=$((runs + 1))
      status=0
      ctest --preset "$preset" -R "^${name//./\\.}\$" >"$log" 2>&1 || status=$?
      if [ "$status" -ne 0 ]; then
        verdict=FAILED
        failures+=("$log")
      elif grep -qE '\*\*\*Skipped|Not Run' "$log"; then
        verdict=skipped
        skips+=("$log")
      else
        verdict=passed
      fi
      printf '%s round %d %s: %s\n' "$preset" "$round" "$name" "$verdict"
    done <<<"${tests[$preset]}"
  done
done
stop_load

echo
echo "== $runs runs in $((SECONDS - started)) s: ${#failures[@]} failed, ${#skips[@]} skipped"
for log in "${skips[@]}"; do
  echo "-- skipped: $log"
  grep -E 'SKIP' "$log" || true
done
for log in "${failures[@]}"; do
  echo
  echo "-------- FAILED: $log"
  cat "$log"
done
[ ${#failures[@]} -eq 0 ]
