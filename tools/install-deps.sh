#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian packages needed to build and test Quelmo.
# Does nothing when everything is already present, so repeated runs are quick.
# Extra packages may be named as arguments: `make fuzz` adds clang and
# libclang-rt-dev (Debian keeps libFuzzer and clang's sanitizer runtimes
# there, only recommended by clang, and recommendations are not installed).
set -euo pipefail

packages=(qt6-base-dev libfontconfig-dev libpng-dev zlib1g-dev cmake ninja-build g++ make libgtest-dev libgmock-dev libbenchmark-dev fonts-wine
          # the SVG image plugin (icons drawn at build time), the desktop and
          # manual-page checks, the Debian package build (dpkg-shlibdeps,
          # file) and the sample generator
          libqt6svg6 desktop-file-utils appstream man-db dpkg-dev file python3 "$@")

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
