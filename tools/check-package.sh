#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Checks an installation of Quelmo without touching the system: either a
# Debian package, unpacked with dpkg-deb into a scratch folder, or a folder
# that `cmake --install --prefix` filled.
#
#   tools/check-package.sh [--programs "quelmo quelmo-cli"] [--version V] PACKAGE.deb
#   tools/check-package.sh [--programs "..."] --version V --prefix DIR
#
# --programs names the executables that must be there (default: quelmo).
# --version is the version they must report; a package's own is the default.
# Prints one line per failed check and exits 1 if there was any.
set -euo pipefail

programs="quelmo"
version=""
prefix=""
package=""
while [ $# -gt 0 ]; do
    case "$1" in
    --programs) programs="$2"; shift 2 ;;
    --version) version="$2"; shift 2 ;;
    --prefix) prefix="$2"; shift 2 ;;
    -*) echo "unknown option $1" >&2; exit 2 ;;
    *) package="$1"; shift ;;
    esac
done

app_id=io.github.quelmo.quelmo
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

if [ -n "$package" ]; then
    [ -f "$package" ] || { echo "no such package: $package" >&2; exit 2; }
    field() { dpkg-deb --field "$package" "$1"; }
    [ "$(field Package)" = quelmo ] || fail "package name is '$(field Package)'"
    [ -n "$version" ] || version=$(field Version)
    [ "$(field Version)" = "$version" ] || fail "package version $(field Version), not $version"
    for key in Maintainer Section Description; do
        [ -n "$(field "$key")" ] || fail "the control file has no $key"
    done
    depends=$(field Depends)
    for library in libqt6core6 libqt6gui6 libqt6widgets6 libqt6svg6; do
        grep -q "\b$library\b" <<<"$depends" || fail "Depends lacks $library: $depends"
    done
    dpkg-deb -x "$package" "$scratch/root"
    prefix="$scratch/root/usr"
fi
[ -n "$prefix" ] && [ -d "$prefix" ] || { echo "give a package or --prefix DIR" >&2; exit 2; }
[ -n "$version" ] || { echo "--version is needed with --prefix" >&2; exit 2; }

# Every file a desktop needs, each with the reason it is there.
desktop="$prefix/share/applications/$app_id.desktop"
metainfo="$prefix/share/metainfo/$app_id.metainfo.xml"
icon="$prefix/share/icons/hicolor/scalable/apps/$app_id.svg"
expected=(
    "$desktop:menu entry"
    "$metainfo:software-centre description"
    "$icon:icon"
    "$prefix/share/man/man1/quelmo.1.gz:manual of the editor"
    "$prefix/share/man/man1/quelmo-cli.1.gz:manual of the command-line tool"
    "$prefix/share/doc/quelmo/definition-format.md:definition-file guide"
    "$prefix/share/doc/quelmo/examples/sample.nes:sample ROM"
    "$prefix/share/doc/quelmo/changelog.gz:changelog"
    "$prefix/share/doc/quelmo/copyright:copyright file"
)
icon_sizes=(16 32 48 64 128 256)
for size in "${icon_sizes[@]}"; do
    expected+=("$prefix/share/icons/hicolor/${size}x${size}/apps/$app_id.png:icon of $size pixels")
done
for program in $programs; do
    expected+=("$prefix/bin/$program:program $program")
done
for entry in "${expected[@]}"; do
    [ -s "${entry%%:*}" ] || fail "missing ${entry#*:}: ${entry%%:*}"
done

# The installed files are valid and point at each other.
if [ -f "$desktop" ]; then
    desktop-file-validate "$desktop" >"$scratch/desktop.log" 2>&1 ||
        fail "desktop-file-validate: $(cat "$scratch/desktop.log")"
    exec_program=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")
    [ -x "$prefix/bin/$exec_program" ] || fail "Exec names '$exec_program', which is not installed"
    icon_name=$(sed -n 's/^Icon=//p' "$desktop")
    [ "$icon_name" = "$app_id" ] || fail "Icon names '$icon_name', not the installed $app_id"
fi
if [ -f "$metainfo" ]; then
    appstreamcli validate --no-net "$metainfo" >"$scratch/metainfo.log" 2>&1 ||
        fail "appstreamcli validate: $(cat "$scratch/metainfo.log")"
    grep -q "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" "$metainfo" ||
        fail "the metainfo does not launch $app_id.desktop"
    grep -q "<release version=\"$version\"" "$metainfo" ||
        fail "the metainfo has no release $version"
fi
for size in "${icon_sizes[@]}"; do
    png="$prefix/share/icons/hicolor/${size}x${size}/apps/$app_id.png"
    [ -f "$png" ] || continue
    file "$png" | grep -q "PNG image data, $size x $size," ||
        fail "the icon of $size pixels is $(file -b "$png")"
done
copyright="$prefix/share/doc/quelmo/copyright"
if [ -f "$copyright" ]; then
    grep -q "^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" \
        "$copyright" || fail "the copyright file is not machine-readable"
    grep -q "^License: GPL-3+" "$copyright" || fail "the copyright file names no GPL-3+"
fi
for page in "$prefix"/share/man/man1/*.1.gz; do
    [ -f "$page" ] || continue
    zcat "$page" >"$scratch/page.1"
    LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$scratch/page.1" \
        >/dev/null 2>"$scratch/man.log" || fail "man cannot show $page"
    [ -s "$scratch/man.log" ] && fail "$(basename "$page"): $(cat "$scratch/man.log")"
    grep -q "^\.TH .*$version" "$scratch/page.1" || fail "$(basename "$page") is not for $version"
done

# The programs start with the libraries the system has.
export QT_QPA_PLATFORM=offscreen
examples="$prefix/share/doc/quelmo/examples"
for program in $programs; do
    binary="$prefix/bin/$program"
    [ -x "$binary" ] || continue
    if ldd "$binary" | grep -q "not found"; then
        fail "$program lacks libraries: $(ldd "$binary" | grep "not found" | tr -s ' \t\n' ' ')"
        continue
    fi
    case "$program" in
    quelmo-cli)
        output=$("$binary" --version 2>&1) || fail "quelmo-cli --version failed: $output"
        grep -q "$version" <<<"$output" || fail "quelmo-cli --version says '$output'"
        output=$("$binary" check "$examples/sample.ini" "$examples/sample.nes" 2>&1) ||
            fail "quelmo-cli check on the installed sample failed: $output"
        ;;
    quelmo)
        # --version is answered before any window exists, so no display is needed.
        status=0
        output=$(timeout 10 "$binary" --version 2>&1) || status=$?
        if [ "$status" -ne 0 ]; then
            fail "quelmo --version ended with status $status: $output"
        else
            grep -qx "Quelmo $version" <<<"$output" || fail "quelmo --version says '$output'"
        fi
        ;;
    esac
done

if [ "$failures" -gt 0 ]; then
    echo "$failures check(s) failed for ${package:-$prefix}"
    exit 1
fi
echo "package checks passed for ${package:-$prefix}"
