// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstdio>

#include <QApplication>
#include <QIcon>

#include "app/AppSetup.h"
#include "app/Quelmo.h"
#include "definitions/FileNames.h"

int main(int argc, char** argv) {
    const quelmo::CommandLine command = quelmo::ReadCommandLine(quelmo::Arguments(argc, argv));
    if (command.exit) {
        std::fputs(command.output.toLocal8Bit().constData(), command.exitCode ? stderr : stdout);
        return command.exitCode;
    }
    quelmo::MapStartUpHeap();
    quelmo::StartUpThread fontConfiguration(quelmo::LoadFontConfiguration);
    QApplication app(argc, argv);
    const quelmo::StartUpThread sessionBus(quelmo::ConnectSessionBus);
    fontConfiguration.Wait();
    quelmo::SetUpApplication(app);
    // The window is made and mapped with the icon's sizes up to 64 pixels,
    // all that panels and menus show. The large ones are a third of a
    // megabyte, which the display server takes twice as a window is made
    // (for Qt's platform window, then for the widget) before mapping it;
    // they follow once the first frame is painted.
    const QIcon icon = QApplication::windowIcon();
    QIcon small;
    for (const QSize& size : icon.availableSizes())
        if (size.width() <= 64 && size.height() <= 64)
            small.addPixmap(icon.pixmap(size));
    QApplication::setWindowIcon(small);
    quelmo::TfrmQuelmo window(quelmo::MakeQtDialogs());
    QObject::connect(&window, &quelmo::TfrmQuelmo::FirstFramePainted, &app,
                     [icon] { QApplication::setWindowIcon(icon); });
    window.show();
    if (const QString error = quelmo::NonUtf8ArgumentError(argc, argv); !error.isEmpty())
        window.ReportCommandLineError(error);
    else
        window.OpenCommandLineFiles(command.files);
    return app.exec();
}
