#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Validates a metainfo file pedantically; any remark fails, except one:
# AppStream 0.16 (Debian 12) predates the <developer> element that later
# versions ask for, and calls it unknown.
# Usage: appstream-validate.sh APPSTREAMCLI METAINFO
set -uo pipefail
output=$("$1" validate --no-net --pedantic --no-color "$2" 2>&1)
status=$?
echo "$output"
remarks=$(grep -E '^[EWIP]: ' <<<"$output" | grep -v ': unknown-tag developer$')
if [ "$status" -ne 0 ] || [ -n "$remarks" ]; then
    echo "FAIL: remarks beyond the known one:"
    echo "$remarks"
    exit 1
fi
