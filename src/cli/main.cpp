#include <iostream>

#include <QCoreApplication>

#include "cli/Cli.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("quelmo-cli"));
    QCoreApplication::setApplicationVersion(QStringLiteral(QUELMO_VERSION));
    return quelmo::RunCli(QCoreApplication::arguments(), std::cout, std::cerr);
}
