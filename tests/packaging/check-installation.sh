#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs a build into a scratch prefix, or packs it with CPack into a
# scratch folder, and checks the result with tools/check-package.sh.
# Usage: check-installation.sh install|package BUILD_DIR VERSION "PROGRAMS"
set -euo pipefail
kind=$1
build=$2
version=$3
programs=$4
tools=$(cd "$(dirname "$0")/../../tools" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

case "$kind" in
install)
    cmake --install "$build" --prefix "$scratch/prefix" >"$scratch/install.log" ||
        { cat "$scratch/install.log"; exit 1; }
    "$tools/check-package.sh" --programs "$programs" --version "$version" --prefix "$scratch/prefix"
    ;;
package)
    cpack --config "$build/CPackConfig.cmake" -B "$scratch/out" >"$scratch/cpack.log" 2>&1 ||
        { cat "$scratch/cpack.log"; exit 1; }
    packages=("$scratch"/out/quelmo_*.deb)
    [ -f "${packages[0]}" ] || { echo "CPack made no .deb"; cat "$scratch/cpack.log"; exit 1; }
    "$tools/check-package.sh" --programs "$programs" --version "$version" "${packages[0]}"
    ;;
*)
    echo "unknown kind $kind" >&2
    exit 2
    ;;
esac
