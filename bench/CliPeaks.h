// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace quelmo::bench {

// The peak memory of quelmo-cli on large rooms, in MiB, each the median of
// fresh processes, beside `quelmo-cli --version`'s: a valid 60 MB JSON table
// of 230 rooms of 255×255 cells applied, a 255 MiB one with too many rooms
// refused, the rooms exported as JSON to standard output and to a file, and
// a room drawn at scale 2 (8160×8160, near the 64 M-pixel cap); and the
// check of the worst-case definition of levels with their own tables.
struct CliPeaks {
    double version = 0;
    double refused = 0, applied = 0, exportedOut = 0, exportedFile = 0, rendered = 0;
    double checkedLevels = 0;
    double refusedMiB = 0, tableMiB = 0, romMiB = 0, imageMiB = 0; // the inputs' sizes
};

// Writes the files and measures; call while the process is still small.
// Nothing (all 0) when the files cannot be written.
CliPeaks MeasureCliPeaks(const char* self, int runs);

// The child side: runs quelmo-cli with the arguments after "--peak-cli"
// (its output thrown away) and prints its peak resident size in KiB.
int CliPeakChild(int argc, char** argv);

} // namespace quelmo::bench
