// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <ostream>

#include <QStringList>

namespace quelmo {

// Exit statuses of quelmo-cli.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFindings = 1; // check: at least one error finding
inline constexpr int kExitFailure = 2;  // bad arguments, a file that cannot be
                                        // read or written, a definition that
                                        // does not load

// Runs quelmo-cli: `arguments` as QCoreApplication::arguments() gives them,
// the program's name first. Results go to `out` (bytes, for bin exports),
// messages to `err`. Returns the exit status. A failure to read or load prints
// the error box's text; nothing is written after a failure, and apply leaves
// the ROM file as it was. Needs a QCoreApplication.
int RunCli(const QStringList& arguments, std::ostream& out, std::ostream& err);

} // namespace quelmo
