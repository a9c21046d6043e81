#!/usr/bin/env bash
# The MSI as the build makes it, without installing it (msi_end_to_end.py
# installs what this leaves in OUT_DIR):
# - `cpack` with a throw-away self-signed certificate, made here in a
#   temporary folder and removed at the end: the ZIP's programs, the MSI and
#   the programs inside it carry a signature that osslsigncode verifies with
#   that certificate; the password is in a file, never in the output;
# - `cpack -R` from the same files for a rebuild (fourth field up), without
#   a certificate: says once that nothing is signed, and signs nothing; and
#   for a higher release, signed again (so that each package the install
#   test puts over the one before brings programs of other bytes);
# - SHA256SUMS beside the ZIP and the MSI, checked by sha256sum;
# - the MSI's tables through msiinfo: per-machine and 64-bit into
#   ProgramFiles64Folder\Movrelta, the four files, the shortcut, the
#   uninstall entry's fields, the upgrade rows, the installed folder kept in
#   one registry value and read back unless INSTALLDIR is given, and no
#   custom action or service.
#   msi-check.sh BUILD_DIR CPACK OUT_DIR VERSION REBUILD_VERSION HIGHER_VERSION
set -euo pipefail

build=$1
cpack=$2
outdir=$(realpath -m "$3")
version=$4
rebuild=$5
higher=$6
upgrade_code='{E1C6AF88-ED4E-4180-9224-0613EF70C583}'

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

secrets=$(mktemp -d)
trap 'rm -rf "$secrets"' EXIT
rm -rf "$outdir"
mkdir -p "$outdir"

# The throw-away certificate: a self-signed code-signing certificate whose
# key sits in a password-protected PKCS#12 file; the password is random and
# goes from file to file.
umask 077
openssl rand -hex 24 >"$secrets/password"
openssl req -x509 -newkey rsa:2048 -sha256 -days 2 -nodes -keyout "$secrets/key.pem" \
  -out "$secrets/cert.pem" -subj "/CN=Movrelta throw-away test signer" \
  -addext "keyUsage=critical,digitalSignature" -addext "extendedKeyUsage=codeSigning" \
  2>/dev/null
openssl pkcs12 -export -inkey "$secrets/key.pem" -in "$secrets/cert.pem" \
  -out "$secrets/signer.p12" -passout "file:$secrets/password"
umask 022

package() { # out-dir, cpack arguments...
  local dir=$1
  shift
  mkdir -p "$dir"
  (cd "$build" && "$cpack" -G ZIP -B "$dir" "$@" >"$dir/cpack.log" 2>&1) ||
    { cat "$dir/cpack.log" >&2; fail "cpack $* failed"; }
}
unset MOVRELTA_SIGN_PKCS12 MOVRELTA_SIGN_PASSWORD_FILE MOVRELTA_SIGN_TIMESTAMP_URL
signing() { # cpack arguments...
  MOVRELTA_SIGN_PKCS12=$secrets/signer.p12 MOVRELTA_SIGN_PASSWORD_FILE=$secrets/password \
    package "$@"
}
signing "$outdir/signed"
package "$outdir/rebuild" -R "$rebuild"
signing "$outdir/higher" -R "$higher"

# What cannot be done stops the packaging, with nothing left behind: a
# certificate asked for is never silently skipped.
printf 'not the password\n' >"$secrets/wrong"
while IFS='|' read -r pkcs12 password args said; do
  dir=$outdir/refused
  rm -rf "$dir"
  mkdir -p "$dir"
  # shellcheck disable=SC2086
  if (cd "$build" && MOVRELTA_SIGN_PKCS12=$pkcs12 MOVRELTA_SIGN_PASSWORD_FILE=$password \
    "$cpack" -G ZIP -B "$dir" $args >"$dir/cpack.log" 2>&1); then
    fail "cpack went on with MOVRELTA_SIGN_PKCS12='$pkcs12' password file '$password' $args"
  fi
  grep -qF "$said" "$dir/cpack.log" || fail "cpack did not say '$said': $(cat "$dir/cpack.log")"
  if [ -f "$password" ] && grep -qF "$(cat "$password")" "$dir/cpack.log"; then
    fail "the password shows in cpack's output"
  fi
  left=$(find "$dir" -maxdepth 1 \( -name '*.zip' -o -name '*.msi' -o -name SHA256SUMS \))
  [ -z "$left" ] || fail "a refused packaging left $left"
done <<CASES
$secrets/missing.p12|$secrets/password||MOVRELTA_SIGN_PKCS12 names no file
$secrets/signer.p12|$secrets/missing||MOVRELTA_SIGN_PASSWORD_FILE names no file
$secrets/signer.p12|$secrets/wrong||osslsigncode could not sign
||-R 256.0.0.0|256.0.0.0 is no Windows Installer version
CASES
rm -rf "$outdir/refused"
echo "ok - a missing certificate or password file, a wrong password and a version Windows" \
  "Installer cannot hold each stop the packaging, leaving no package"

signed=$outdir/signed
msi=$signed/movrelta-$version-win64.msi
zip=$signed/movrelta-$version-win64.zip
if [ ! -f "$msi" ] || [ ! -f "$zip" ]; then
  fail "cpack made no $msi beside $zip: $(ls "$signed")"
fi
for v in rebuild/movrelta-$rebuild higher/movrelta-$higher; do
  [ -f "$outdir/$v-win64.msi" ] || fail "cpack -R made no $v-win64.msi"
done

# The password stays out of the output; an unsigned build says so once.
if grep -qF "$(cat "$secrets/password")" "$signed/cpack.log"; then
  fail "the signing password shows in cpack's output"
fi
grep -q "Signed movrelta.exe" "$signed/cpack.log" || fail "no signing in $(cat "$signed/cpack.log")"
said=$(grep -c "Not signing" "$outdir/rebuild/cpack.log" || true)
[ "$said" = 1 ] || fail "an unsigned build said $said times that it signs nothing"
if grep -q "Not signing" "$signed/cpack.log"; then fail "a signed build said it signs nothing"; fi

# SHA256SUMS: the ZIP and the MSI, nothing else.
(cd "$signed" && sha256sum --quiet -c SHA256SUMS) || fail "SHA256SUMS does not match"
listed=$(awk '{print $2}' "$signed/SHA256SUMS" | sort | tr '\n' ' ')
[ "$listed" = "movrelta-$version-win64.msi movrelta-$version-win64.zip " ] ||
  fail "SHA256SUMS lists: $listed"
echo "ok - SHA256SUMS: $listed"

# Signatures, read back with the throw-away certificate: the MSI, the
# programs in it and the programs in the ZIP.
mkdir "$signed/zip" "$signed/msi"
python3 -c 'import sys, zipfile; zipfile.ZipFile(sys.argv[1]).extractall(sys.argv[2])' "$zip" \
  "$signed/zip"
(cd "$signed/msi" && msiextract "$msi" >/dev/null)
verify() { # file
  local out
  out=$(osslsigncode verify -CAfile "$secrets/cert.pem" -in "$1" 2>&1) ||
    fail "$1: osslsigncode verify: $out"
  grep -q "Signature verification: ok" <<<"$out" || fail "$1: $out"
  grep -q "Movrelta throw-away test signer" <<<"$out" || fail "$1: another signer: $out"
}
verify "$msi"
for exe in movrelta.exe movrelta-cli.exe; do
  verify "$signed/zip/movrelta-$version-win64/$exe"
  verify "$(find "$signed/msi" -name "$exe")"
done
echo "ok - signed with the throw-away certificate: the MSI, and both programs in it and in the ZIP"
# Without a certificate nothing is signed.
verify "$outdir/higher/movrelta-$higher-win64.msi"
mkdir "$outdir/rebuild/msi"
(cd "$outdir/rebuild/msi" && msiextract "$outdir/rebuild/movrelta-$rebuild-win64.msi" >/dev/null)
for unsigned in "$outdir/rebuild/movrelta-$rebuild-win64.msi" \
  "$(find "$outdir/rebuild/msi" -name movrelta.exe)"; do
  out=$(osslsigncode verify -in "$unsigned" 2>&1 || true)
  grep -qi "no signature" <<<"$out" || fail "$unsigned: $out"
done
echo "ok - without a certificate neither the MSI nor the programs are signed"

# The tables.
# (msiinfo writes a table's binary columns into a folder of the current one.)
mkdir "$outdir/tables"
table() { # msi, table: the rows, without the three header lines
  (cd "$outdir/tables" && msiinfo export "$1" "$2") | tail -n +4 | tr -d '\r'
}
property() { # msi, name
  table "$1" Property | awk -F'\t' -v p="$2" '$1 == p {print $2}'
}
expect() { # what, got, wanted
  [ "$2" = "$3" ] || fail "$1: wanted '$3', got '$2'"
}
for table_name in CustomAction ServiceInstall ServiceControl RemoveFile; do
  expect "rows in $table_name" "$(table "$msi" "$table_name")" ""
done
expect "ALLUSERS (per-machine)" "$(property "$msi" ALLUSERS)" 1
expect "MSIINSTALLPERUSER" "$(property "$msi" MSIINSTALLPERUSER)" ""
expect "platform and language" "$(msiinfo suminfo "$msi" | sed -n 's/^Template: //p')" "x64;1033"
expect "ProductVersion" "$(property "$msi" ProductVersion)" "$version"
expect "ProductName" "$(property "$msi" ProductName)" Movrelta
expect "Manufacturer (publisher)" "$(property "$msi" Manufacturer)" "The Movrelta developers"
expect "ARPHELPLINK" "$(property "$msi" ARPHELPLINK)" "https://movrelta.org/"
expect "ARPPRODUCTICON" "$(property "$msi" ARPPRODUCTICON)" movrelta.ico
expect "the icon" "$(table "$msi" Icon | cut -f1)" movrelta.ico
expect "directories" "$(table "$msi" Directory | sort)" "$(printf '%s\n' \
  $'INSTALLDIR\tProgramFiles64Folder\tMovrelta' $'ProgramFiles64Folder\tTARGETDIR\t.' \
  $'ProgramMenuFolder\tTARGETDIR\t.' $'TARGETDIR\t\tSourceDir' | sort)"
expect "files" "$(table "$msi" File | cut -f3 | sort | tr '\n' ' ')" \
  "LICENSE.txt README.txt movrelta-cli.exe movrelta.exe "
# Every component 64-bit (0x100) and kept by a file, none by the registry.
table "$msi" Component | while IFS=$'\t' read -r id _ dir attributes _; do
  [ "$dir" = INSTALLDIR ] || fail "component $id in $dir"
  [ $((attributes & 0x100)) -ne 0 ] || fail "component $id is not 64-bit ($attributes)"
  [ $((attributes & 0x4)) -eq 0 ] || fail "component $id is kept by a registry value"
done
# The folder installed to: one value of the program's component (64-bit
# HKLM), read back into INSTALLDIR only when it is not given.
expect "registry values" "$(table "$msi" Registry | cut -f2-6)" \
  $'2\tSoftware\\Movrelta\tInstallDir\t[INSTALLDIR]\tmovrelta.exe'
expect "the search" "$(table "$msi" AppSearch)" $'INSTALLDIR\tKeptInstallDir'
expect "its locator (raw, 64-bit)" "$(table "$msi" RegLocator)" \
  $'KeptInstallDir\t2\tSoftware\\Movrelta\tInstallDir\t18'
for sequence_table in InstallExecuteSequence InstallUISequence; do
  expect "AppSearch in $sequence_table" \
    "$(table "$msi" "$sequence_table" | awk -F'\t' '$1 == "AppSearch" {print $2}')" \
    "NOT INSTALLDIR"
done
expect "the shortcut" "$(table "$msi" Shortcut | cut -f2,3,5)" \
  $'ProgramMenuFolder\tMovrelta\t[#movrelta.exe]'
# Upgrades: everything up to this version is replaced, a higher one refuses.
expect "UpgradeCode" "$(property "$msi" UpgradeCode | tr a-f A-F)" "$upgrade_code"
expect "Upgrade table" "$(table "$msi" Upgrade | sort)" "$(printf '%s\n' \
  "$upgrade_code"$'\t0.0.0\t'"$version"$'\t\t768\t\tMOVRELTA_OLDER' \
  "$upgrade_code"$'\t'"$version"$'\t\t\t2\t\tMOVRELTA_NEWER' | sort)"
expect "launch condition" "$(table "$msi" LaunchCondition | cut -f1)" "NOT MOVRELTA_NEWER"
sequence=$(table "$msi" InstallExecuteSequence | sort -t$'\t' -k3n | cut -f1 | tr '\n' ' ')
[[ $sequence == *"FindRelatedProducts "*"LaunchConditions "*"InstallValidate RemoveExistingProducts InstallInitialize "* ]] ||
  fail "install sequence: $sequence"
higher_msi=$outdir/higher/movrelta-$higher-win64.msi
expect "the higher version's UpgradeCode" "$(property "$higher_msi" UpgradeCode | tr a-f A-F)" \
  "$upgrade_code"
expect "the higher version's ProductVersion" "$(property "$higher_msi" ProductVersion)" "$higher"
[ "$(property "$higher_msi" ProductCode)" != "$(property "$msi" ProductCode)" ] ||
  fail "two versions with one ProductCode"
echo "ok - msiinfo: per-machine, 64-bit, four files, the shortcut, the uninstall entry's fields," \
  "the upgrade rows, the folder kept in the registry and read back; no custom action or service"
echo "MSI ok: $msi"
