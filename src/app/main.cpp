// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstdio>

#include <QApplication>

#include "app/AppSetup.h"
#include "app/Quelmo.h"

int main(int argc, char** argv) {
    const quelmo::CommandLine command = quelmo::ReadCommandLine(quelmo::Arguments(argc, argv));
    if (command.exit) {
        std::fputs(command.output.toLocal8Bit().constData(), command.exitCode ? stderr : stdout);
        return command.exitCode;
    }
    QApplication app(argc, argv);
    quelmo::SetUpApplication(app);
    quelmo::TfrmQuelmo window(quelmo::MakeQtDialogs());
    window.show();
    window.OpenCommandLineFiles(command.files);
    return app.exec();
}
