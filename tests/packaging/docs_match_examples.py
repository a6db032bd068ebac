#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Checks that the worked definitions of the definition-format guide are the
generated examples: each ```ini block marked <!-- example: NAME.ini --> must
hold the same entries and sections, line for line, as examples/NAME.ini
(comments and empty lines aside), and every example of layouts.json must have
such a block.

    docs_match_examples.py GUIDE.md EXAMPLES_DIR
"""

import json
import os
import re
import sys


def meaningful(lines):
    stripped = (line.strip() for line in lines)
    return [line for line in stripped if line and not line.startswith(";")]


def main():
    guide_path, examples = sys.argv[1], sys.argv[2]
    with open(guide_path, encoding="utf-8") as f:
        guide = f.read()
    blocks = dict(re.findall(r"<!-- example: (\S+) -->\n```ini\n(.*?)```", guide, re.S))
    with open(os.path.join(examples, "layouts.json"), encoding="ascii") as f:
        wanted = [e["definition"] for e in json.load(f)["examples"]]

    problems = [f"no worked definition for {name}" for name in wanted if name not in blocks]
    for name, text in blocks.items():
        with open(os.path.join(examples, name), "rb") as f:
            example = meaningful(f.read().decode("ascii").splitlines())
        shown = meaningful(text.splitlines())
        if shown != example:
            first = next((i for i, (a, b) in enumerate(zip(shown, example)) if a != b),
                         min(len(shown), len(example)))
            problems.append(f"{name}: the guide differs from the example at entry {first + 1}: "
                            f"{shown[first:first + 1]} vs {example[first:first + 1]}")
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
