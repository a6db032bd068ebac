// SPDX-License-Identifier: GPL-3.0-or-later
#include <iostream>

#include <QCoreApplication>

#include "cli/Cli.h"
#include "definitions/AtomicFile.h"
#include "definitions/FileNames.h"

// Hands the decoded command line and the standard streams to RunCli and exits with its status, or
// with kExitFailure if the arguments are rejected first.
int main(int argc, char** argv) {
    quelmo::IgnoreFileSizeSignal(); // a save past the file-size limit fails, not kills
    // Has to look at the raw argv: QCoreApplication::arguments() returns QStrings, in which bytes
    // that do not decode are already lost.
    if (const QString error = quelmo::NonUtf8ArgumentError(argc, argv); !error.isEmpty()) {
        std::cerr << "quelmo-cli: " << error.toStdString() << '\n';
        return quelmo::kExitFailure;
    }
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("quelmo-cli"));
    QCoreApplication::setApplicationVersion(QStringLiteral(QUELMO_VERSION));
    return quelmo::RunCli(QCoreApplication::arguments(), std::cout, std::cerr);
}
