// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstdio>

#include <QApplication>

#include "app/AppSetup.h"
#include "app/Quelmo.h"
#include "definitions/FileNames.h"

int main(int argc, char** argv) {
    const quelmo::CommandLine command = quelmo::ReadCommandLine(quelmo::Arguments(argc, argv));
    if (command.exit) {
        std::fputs(command.output.toLocal8Bit().constData(), command.exitCode ? stderr : stdout);
        return command.exitCode;
    }
    quelmo::BeginFontSetUp();
    QApplication app(argc, argv);
    quelmo::SetUpApplication(app);
    quelmo::TfrmQuelmo window(quelmo::MakeQtDialogs());
    window.show();
    if (const QString error = quelmo::NonUtf8ArgumentError(argc, argv); !error.isEmpty())
        window.ReportCommandLineError(error);
    else
        window.OpenCommandLineFiles(command.files);
    return app.exec();
}
