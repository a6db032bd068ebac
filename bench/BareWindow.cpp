// SPDX-License-Identifier: GPL-3.0-or-later
#include <QApplication>
#include <QMainWindow>

// A bare main window of the editor's size: what any Qt program of this kind
// pays to get a window on screen.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Bare"));
    window.resize(480, 412);
    window.show();
    return app.exec();
}
