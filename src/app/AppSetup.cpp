#include "app/AppSetup.h"

#include <QApplication>
#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QIcon>

namespace quelmo {

namespace {

bool HaveTahoma() {
    if (QFontDatabase::families().contains(QStringLiteral("Tahoma")))
        return true;
    bool registered = false;
    for (const char* path :
         {"/usr/share/wine/fonts/tahoma.ttf", "/usr/share/wine/fonts/tahomabd.ttf"}) {
        if (QFile::exists(QString::fromLatin1(path)) &&
            QFontDatabase::addApplicationFont(QString::fromLatin1(path)) >= 0)
            registered = true;
    }
    return registered && QFontDatabase::families().contains(QStringLiteral("Tahoma"));
}

} // namespace

void SetUpApplication(QApplication& app) {
    QCoreApplication::setApplicationName(QStringLiteral("Quelmo"));
    QCoreApplication::setApplicationVersion(QStringLiteral(QUELMO_VERSION));
    QFont font = HaveTahoma() ? QFont(QStringLiteral("Tahoma"))
                              : QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPixelSize(11);
    font.setWeight(QFont::Normal);
    app.setFont(font);
    app.setWindowIcon(QIcon(QStringLiteral(":/icons/io.github.quelmo.Quelmo.svg")));
    QGuiApplication::setDesktopFileName(QStringLiteral("io.github.quelmo.Quelmo"));
}

} // namespace quelmo
