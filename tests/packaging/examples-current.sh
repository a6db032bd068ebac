#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs the example generator into a scratch folder and compares every file it
# writes with the one in the tree. Usage: examples-current.sh PYTHON EXAMPLES_DIR
set -euo pipefail
python=$1
examples=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

"$python" "$examples/make_samples.py" "$scratch" >/dev/null
stale=0
for file in "$scratch"/*; do
    name=$(basename "$file")
    if ! cmp -s "$file" "$examples/$name"; then
        echo "examples/$name differs from what make_samples.py writes"
        stale=1
    fi
done
[ "$stale" -eq 0 ] || echo "run: python3 examples/make_samples.py"
exit "$stale"
