#!/usr/bin/env bash
# The Windows ZIP: built with CPack, unpacked into an empty folder, and the
# programs in it checked: both are there with the licence and the read-me,
# they import no DLL that Windows does not bring, and the terminal program
# runs under Wine, where no MinGW DLL can be found.
#   zip-check.sh EMULATOR BUILD_DIR CPACK OUT_DIR VERSION
set -euo pipefail

emulator=$1
build=$2
cpack=$3
outdir=$4
version=$5
name=movrelta-$version-win64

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

top=$outdir/unpacked/$name
for file in movrelta.exe movrelta-cli.exe LICENSE.txt README.txt; do
  [ -f "$top/$file" ] || { echo "no $file at the top of the ZIP" >&2; exit 1; }
done
# The read-me names what the ZIP holds, in both languages, as UTF-8.
python3 - "$top/README.txt" <<'PY'
import sys
text = open(sys.argv[1], "rb").read().decode("utf-8-sig")
for word in ("movrelta.exe", "movrelta-cli.exe", "LICENSE.txt", "展開", "unpack"):
    if word not in text:
        sys.exit(f"README.txt does not mention {word}")
PY

# Only DLLs that come with Windows.
for exe in "$top/movrelta.exe" "$top/movrelta-cli.exe"; do
  dlls=$(x86_64-w64-mingw32-objdump -p "$exe" 2>/dev/null | sed -n 's/^\s*DLL Name: //p' | tr 'A-Z' 'a-z' | sort -u)
  echo "$(basename "$exe") imports: $(echo $dlls)"
  for dll in $dlls; do
    case "$dll" in
      kernel32.dll | msvcrt.dll | user32.dll | gdi32.dll | advapi32.dll | shell32.dll | \
        comctl32.dll | comdlg32.dll | imm32.dll | ole32.dll | shlwapi.dll | api-ms-win-*) ;;
      *) echo "$(basename "$exe") needs $dll, which the ZIP does not bring" >&2; exit 1 ;;
    esac
  done
done
# The window is a GUI program: no console opens behind it.
subsystem=$(x86_64-w64-mingw32-objdump -p "$top/movrelta.exe" | sed -n 's/^Subsystem\s*//p')
case "$subsystem" in
  00000002*) ;;
  *) echo "movrelta.exe is not a Windows GUI program (subsystem $subsystem)" >&2; exit 1 ;;
esac

out=$(cd "$outdir/unpacked" && "$emulator" "$top/movrelta-cli.exe" '2時37分+5時10分=')
[ "$out" = "   1日   0時   0分  " ] || { echo "unpacked program printed: $out" >&2; exit 1; }
echo "ZIP ok: $zip"
