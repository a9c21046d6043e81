#!/bin/bash
# scripts/release-sums.sh over a package folder as cpack leaves it (a ZIP,
# an MSI and their SHA256SUMS) and the web build's page: SHA256SUMS then
# checks all three, the page's line once even when run twice; without a
# page it stays as cpack wrote it.
#   tests/web/release-sums-check.sh SCRIPT PAGE
set -euo pipefail
script=$(realpath "$1")
page=$(realpath "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

mkdir -p "$work/packages" "$work/web" "$work/noweb"
cd "$work/packages"
printf 'zip' > movrelta-1.0.0.0-win64.zip
printf 'msi' > movrelta-1.0.0.0-win64.msi
sha256sum movrelta-1.0.0.0-win64.zip movrelta-1.0.0.0-win64.msi > SHA256SUMS
cp SHA256SUMS "$work/cpack-sums"
cp "$page" "$work/web/movrelta.html"

bash "$script" "$work/packages" "$work/noweb" 2>/dev/null
cmp -s SHA256SUMS "$work/cpack-sums" || fail "SHA256SUMS changed without a web build"

for run in 1 2; do
    bash "$script" "$work/packages" "$work/web" >/dev/null
    sha256sum --quiet -c SHA256SUMS || fail "sha256sum -c after run $run"
    [ "$(grep -c '  movrelta.html$' SHA256SUMS)" = 1 ] || fail "the page's line after run $run"
    [ "$(wc -l < SHA256SUMS)" = 3 ] || fail "three lines after run $run: $(cat SHA256SUMS)"
    cmp -s movrelta.html "$page" || fail "the page beside the packages"
done
grep -q "^$(sha256sum < "$page" | cut -d' ' -f1)  movrelta.html$" SHA256SUMS ||
    fail "the page's hash"
echo "release sums checked"
