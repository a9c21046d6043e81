#!/usr/bin/env bash
# The Windows ZIP: built with CPack, unpacked into an empty folder, and the
# program in it run under Wine, where no MinGW DLL can be found: it has to
# bring everything it needs beyond Windows itself.
#   zip-check.sh EMULATOR BUILD_DIR CPACK OUT_DIR VERSION
set -euo pipefail

emulator=$1
build=$2
cpack=$3
outdir=$4
version=$5
name=movrelta-cli-$version-win64

rm -rf "$outdir"
mkdir -p "$outdir"
(cd "$build" && "$cpack" -G ZIP -B "$outdir" >"$outdir/cpack.log")
zip=$outdir/$name.zip
[ -f "$zip" ] || { echo "no $zip" >&2; cat "$outdir/cpack.log" >&2; exit 1; }

python3 - "$zip" "$outdir/unpacked" <<'PY'
import sys, zipfile
with zipfile.ZipFile(sys.argv[1]) as z:
    print("\n".join(sorted(z.namelist())))
    z.extractall(sys.argv[2])
PY

exe=$outdir/unpacked/$name/bin/movrelta-cli.exe
[ -f "$exe" ] || { echo "no bin/movrelta-cli.exe in the ZIP" >&2; exit 1; }

# Only DLLs that come with Windows.
dlls=$(x86_64-w64-mingw32-objdump -p "$exe" 2>/dev/null | sed -n 's/^\s*DLL Name: //p' | tr 'A-Z' 'a-z' | sort -u)
echo "imports: $(echo $dlls)"
for dll in $dlls; do
  case "$dll" in
    kernel32.dll | msvcrt.dll | user32.dll | advapi32.dll | shell32.dll | api-ms-win-*) ;;
    *) echo "movrelta-cli.exe needs $dll, which the ZIP does not bring" >&2; exit 1 ;;
  esac
done

out=$(cd "$outdir/unpacked" && "$emulator" "$exe" '2時37分+5時10分=')
[ "$out" = "   1日   0時   0分  " ] || { echo "unpacked program printed: $out" >&2; exit 1; }
echo "ZIP ok: $zip"
