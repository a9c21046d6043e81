#!/bin/bash
# The release's SHA256SUMS over the ZIP, the MSI and the web page: run after
# `cpack` in the Windows build folder (which writes SHA256SUMS for the ZIP
# and the MSI there) with that folder and the web build's folder. When the
# web build holds movrelta.html, it is copied beside the ZIP and the MSI and
# SHA256SUMS is written again with its line too, as sha256sum writes it
# (`sha256sum -c SHA256SUMS` checks all three); otherwise SHA256SUMS stays
# as cpack wrote it.
#
#   scripts/release-sums.sh build/windows-cross build/web
set -euo pipefail

if [ $# -ne 2 ]; then
    echo "usage: $0 WINDOWS_BUILD_FOLDER WEB_BUILD_FOLDER" >&2
    exit 2
fi
packages=$1
web=$2
sums="$packages/SHA256SUMS"
if [ ! -f "$sums" ]; then
    echo "$0: no $sums: run cpack in $packages first" >&2
    exit 1
fi
if [ ! -f "$web/movrelta.html" ]; then
    echo "$0: no $web/movrelta.html: SHA256SUMS lists the ZIP and the MSI only" >&2
    exit 0
fi
cp "$web/movrelta.html" "$packages/movrelta.html"
cd "$packages"
# The packages cpack listed (each name is a file here), then the page.
mapfile -t names < <(awk '{ sub(/^\*/, "", $2); print $2 }' SHA256SUMS | grep -vx 'movrelta.html')
sha256sum -- "${names[@]}" movrelta.html > SHA256SUMS.new
mv SHA256SUMS.new SHA256SUMS
echo "SHA256SUMS written: $packages/SHA256SUMS"
