#!/usr/bin/env bash
# Checks of an installed Movrelta tree and of its Debian package.
#
#   install-checks.sh stage    BUILD STAGE [CMAKE]     install BUILD into STAGE/usr
#   install-checks.sh tree     STAGE VARIANT VERSION   the installed files
#   install-checks.sh desktop  STAGE                   desktop entry and metainfo validate
#   install-checks.sh man      STAGE                   man pages render and match the program
#   install-checks.sh deb      BUILD OUTDIR [CPACK]    build the .deb with cpack
#   install-checks.sh debcheck OUTDIR VARIANT VERSION  the package's files and control fields
#   install-checks.sh lintian  OUTDIR                  lintian finds no error and no warning
#
# VARIANT is "window" when the window was built, else "cli".
set -euo pipefail

app=org.movrelta.Movrelta
icon_sizes=(16 24 32 48 64 128 256)
example_keys='2時37分+5時10分='
example_result='   1日   0時   0分  '

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# Regular files a complete installation holds, relative to the root, sorted.
expected_files() {
    local variant=$1
    {
        echo usr/bin/movrelta-cli
        echo usr/share/man/man1/movrelta-cli.1.gz
        echo usr/share/doc/movrelta/copyright
        echo usr/share/doc/movrelta/changelog.gz
        if [[ $variant == window ]]; then
            echo usr/bin/movrelta
            echo usr/share/man/man1/movrelta.1.gz
            echo "usr/share/applications/$app.desktop"
            echo "usr/share/metainfo/$app.metainfo.xml"
            echo "usr/share/icons/hicolor/scalable/apps/$app.svg"
            for size in "${icon_sizes[@]}"; do
                echo "usr/share/icons/hicolor/${size}x${size}/apps/$app.png"
            done
        fi
    } | LC_ALL=C sort
}

# The installed terminal front end answers for the binaries as a whole: it runs
# from the installed place, without the build tree.
check_cli_runs() {
    local cli=$1 version=$2 out
    out=$("$cli" "$example_keys") || fail "$cli exited with $?"
    [[ $out == "$example_result" ]] || fail "$cli printed '$out', expected '$example_result'"
    out=$("$cli" --version)
    [[ $out == *" $version" ]] || fail "$cli --version printed '$out', expected version $version"
}

# The copyright file is machine-readable (DEP-5): the format line first, and
# every licence named by a Files paragraph has its text, either in that
# paragraph or in a License paragraph of its own. The newest changelog entry is
# the version being installed. (lintian checks neither in a binary package.)
check_doc() {
    local doc=$1 version=$2 entry
    head -n 1 "$doc/copyright" |
        grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
        fail "$doc/copyright does not begin with the machine-readable format line"
    awk '
        /^$/ { kind = ""; next }
        kind == "" { kind = $1 }
        kind == "Files:" && $1 == "License:" { sub(/^License: */, ""); name = $0; used[name] = 1; next }
        kind == "Files:" && /^ / && name != "" { given[name] = 1; next }
        /^[^ ]/ { name = "" }
        kind == "License:" && $1 == "License:" { sub(/^License: */, ""); name = $0; next }
        kind == "License:" && /^ / && name != "" { given[name] = 1 }
        END { for (l in used) if (!(l in given)) { print "no text for the licence " l; bad = 1 } exit bad }
    ' "$doc/copyright" >&2 || fail "$doc/copyright is not complete"
    entry=$(zcat "$doc/changelog.gz" | head -n 1)
    [[ $entry == "movrelta ($version) "* ]] ||
        fail "the newest changelog entry is '$entry', not version $version"
}

cmd_stage() {
    local build=$1 stage=$2 cmake=${3:-cmake}
    rm -rf "$stage"
    DESTDIR=$stage "$cmake" --install "$build" --prefix /usr
}

cmd_tree() {
    local stage=$1 variant=$2 version=$3
    local actual
    actual=$(cd "$stage" && find . -type f -o -type l | sed 's|^\./||' | LC_ALL=C sort)
    if [[ $actual != "$(expected_files "$variant")" ]]; then
        diff -u <(expected_files "$variant") <(echo "$actual") >&2 || true
        fail "installed files differ from the expected list (- expected, + installed)"
    fi

    for bin in "$stage"/usr/bin/*; do
        [[ -x $bin ]] || fail "$bin is not executable"
    done
    check_cli_runs "$stage/usr/bin/movrelta-cli" "$version"
    check_doc "$stage/usr/share/doc/movrelta" "$version"
    [[ $variant == window ]] || return 0

    # An icon in a folder of the wrong size is scaled, blurred, by the theme.
    for size in "${icon_sizes[@]}"; do
        local png="$stage/usr/share/icons/hicolor/${size}x${size}/apps/$app.png"
        file "$png" | grep -q "PNG image data, $size x $size," ||
            fail "$png is not a $size x $size PNG: $(file -b "$png")"
    done

    local desktop="$stage/usr/share/applications/$app.desktop"
    grep -qx "Icon=$app" "$desktop" || fail "the desktop entry does not name the icon $app"
    grep -qx "Exec=movrelta" "$desktop" || fail "the desktop entry does not start movrelta"
    grep -qx "Exec=movrelta -rpn" "$desktop" || fail "the desktop entry has no RPN action"

    local metainfo="$stage/usr/share/metainfo/$app.metainfo.xml"
    grep -q "<id>$app</id>" "$metainfo" || fail "the metainfo id is not $app"
    grep -q "<launchable type=\"desktop-id\">$app.desktop</launchable>" "$metainfo" ||
        fail "the metainfo does not launch $app.desktop"
    # The newest release comes first and must be the version being installed.
    local release
    release=$(grep -o '<release version="[^"]*"' "$metainfo" | head -n 1 | cut -d'"' -f2)
    [[ $release == "$version" ]] || fail "the newest release in the metainfo is '$release', not $version"
}

cmd_desktop() {
    local stage=$1
    desktop-file-validate "$stage/usr/share/applications/$app.desktop"
    # --strict fails on infos too, such as a missing content rating.
    appstreamcli validate --no-net --strict "$stage/usr/share/metainfo/$app.metainfo.xml"
    # The tree check also matches the metainfo with its desktop entry and icon.
    appstreamcli validate-tree --no-net "$stage"
}

# The man page renders without warnings, documents every option that
# --help lists, and every example of a movrelta-cli command line prints what
# the page says it prints.
cmd_man() {
    local stage=$1
    local man1="$stage/usr/share/man/man1"
    local page warnings
    for page in "$man1"/*.1.gz; do
        warnings=$(zcat "$page" | groff -k -man -ww -z -Tutf8 2>&1)
        [[ -z $warnings ]] || fail "$(basename "$page"): $warnings"
    done

    local text
    text=$(zcat "$man1/movrelta-cli.1.gz" | groff -k -man -Tutf8 -P-cbou 2>/dev/null)
    local option
    for option in $("$stage/usr/bin/movrelta-cli" --help | grep -oE '^  +-[-a-z]+' | tr -d ' '); do
        # An entry of its own in OPTIONS, not just a mention.
        grep -qE -- "^ {7}$option( |,|\$)" <<<"$text" || fail "movrelta-cli.1 does not document $option"
    done

    check_examples "$stage/usr/bin" "$text"

    # The exit status movrelta.1 gives for a machine without a display.
    local window=$stage/usr/bin/movrelta status=0
    if [[ -x $window ]]; then
        env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$window" 2>/dev/null || status=$?
        ((status == 1)) || fail "movrelta without a display exited with $status, movrelta.1 says 1"
    fi
}

# Examples in the rendered page: a line "$ command" followed by its output, up
# to the next blank line. Trailing blanks are not visible on a page, so they
# are ignored on both sides.
check_examples() {
    local bindir=$1 text=$2
    local command="" expected="" in_example=0 count=0 line
    while IFS= read -r line; do
        line=$(sed -e 's/^ \{7\}//' -e 's/ *$//' <<<"$line")
        if [[ $line == '$ '*movrelta-cli* ]]; then
            command=${line#'$ '}
            expected=""
            in_example=1
        elif ((in_example)) && [[ -n $line ]]; then
            expected+="$line"$'\n'
        elif ((in_example)); then
            run_example "$bindir" "$command" "$expected"
            count=$((count + 1))
            in_example=0
        fi
    done <<<"$text"$'\n'
    ((count >= 5)) || fail "only $count examples found in movrelta-cli.1"
    echo "$count examples of movrelta-cli.1 checked"
}

run_example() {
    local bindir=$1 command=$2 expected=$3 actual
    actual=$(PATH="$bindir:$PATH" bash -c "$command" 2>&1 | sed 's/ *$//') || true
    if [[ $actual$'\n' != "$expected" ]]; then
        diff -u <(printf '%s' "$expected") <(echo "$actual") >&2 || true
        fail "the example '$command' prints something else (- page, + program)"
    fi
}

cmd_deb() {
    local build=$1 outdir=$2 cpack=${3:-cpack}
    rm -rf "$outdir"
    "$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$outdir"
}

cmd_debcheck() {
    local outdir=$1 variant=$2 version=$3
    local arch debs deb
    arch=$(dpkg --print-architecture)
    debs=("$outdir"/*.deb)
    ((${#debs[@]} == 1)) || fail "expected one .deb in $outdir, found: ${debs[*]}"
    deb=${debs[0]}
    [[ $(basename "$deb") == "movrelta_${version}_${arch}.deb" ]] ||
        fail "unexpected package file name $(basename "$deb")"

    local listing files
    listing=$(dpkg-deb -c "$deb")
    files=$(awk '$1 !~ /^d/ { print $6 }' <<<"$listing" | sed 's|^\./||' | LC_ALL=C sort)
    if [[ $files != "$(expected_files "$variant")" ]]; then
        diff -u <(expected_files "$variant") <(echo "$files") >&2 || true
        fail "package files differ from the expected list (- expected, + packaged)"
    fi
    awk '$2 != "root/root" { bad = 1; print "not owned by root:", $0 } END { exit bad }' \
        <<<"$listing" >&2 || fail "package files must belong to root"
    awk '$6 ~ /^\.\/usr\/bin\// && $1 ~ /^-/ && $1 != "-rwxr-xr-x" { bad = 1; print } END { exit bad }' \
        <<<"$listing" >&2 || fail "programs must be mode 0755"
    awk '$6 ~ /^\.\/usr\/share\// && $1 ~ /^-/ && $1 != "-rw-r--r--" { bad = 1; print } END { exit bad }' \
        <<<"$listing" >&2 || fail "data files must be mode 0644"

    local field expected_value
    while IFS='=' read -r field expected_value; do
        local value
        value=$(dpkg-deb -f "$deb" "$field")
        [[ $value == "$expected_value" ]] || fail "$field is '$value', expected '$expected_value'"
    done <<EOF
Package=movrelta
Version=$version
Architecture=$arch
Section=math
Priority=optional
EOF
    [[ -n $(dpkg-deb -f "$deb" Maintainer) ]] || fail "no Maintainer"
    [[ -n $(dpkg-deb -f "$deb" Description) ]] || fail "no Description"

    # Depends is derived from the binaries' libraries; the window also needs
    # what it loads at run time.
    local depends
    depends=$(dpkg-deb -f "$deb" Depends | tr ',' '\n' | sed 's/^ *//')
    echo "Depends:" $depends
    local needed=(libc6 libstdc++6)
    if [[ $variant == window ]]; then
        needed+=(libqt6core6 libqt6gui6 libqt6widgets6 qt6-qpa-plugins qt6-translations-l10n
                 fonts-ipafont-gothic fonts-dejavu-core)
        # The native window on Wayland desktops.
        dpkg-deb -f "$deb" Recommends | grep -qw qt6-wayland || fail "Recommends lacks qt6-wayland"
    fi
    local names pkg
    names=$(awk '{ print $1 }' <<<"$depends")
    for pkg in "${needed[@]}"; do
        grep -qxF "$pkg" <<<"$names" || fail "Depends lacks $pkg"
    done
    # A dependency on a -dev package or on the build tree means a broken derivation.
    ! grep -qE -- '-dev( |$)' <<<"$depends" || fail "Depends names a development package"

    local unpacked
    unpacked=$(mktemp -d)
    trap 'rm -rf "$unpacked"' RETURN
    dpkg-deb -x "$deb" "$unpacked"
    for bin in "$unpacked"/usr/bin/*; do
        file -b "$bin" | grep -q ', stripped' || fail "$(basename "$bin") is not stripped"
    done
    check_cli_runs "$unpacked/usr/bin/movrelta-cli" "$version"
}

# Checked as Debian's own tools check a package. Informational tags (such as
# hardening flags that Debian's build tools would add) are shown, not failed on.
cmd_lintian() {
    local outdir=$1
    command -v lintian >/dev/null || fail "lintian is not installed (scripts/install-deps.sh installs it)"
    lintian --fail-on error,warning --display-info --tag-display-limit 0 "$outdir"/*.deb
}

command=${1:?command}
shift
"cmd_$command" "$@"
