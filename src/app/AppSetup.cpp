#include "app/AppSetup.h"

#include <QApplication>
#include <QFile>
#include <QFont>
#include <QFontDatabase>

#include "definitions/AtomicFile.h"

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
    // A save beyond the file-size limit then reports an error, not a crash.
    IgnoreFileSizeSignal();
    QCoreApplication::setApplicationName(QStringLiteral("Quelmo"));
    QCoreApplication::setApplicationVersion(QStringLiteral(QUELMO_VERSION));
    QFont font = HaveTahoma() ? QFont(QStringLiteral("Tahoma"))
                              : QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPixelSize(11);
    font.setWeight(QFont::Normal);
    app.setFont(font);
}

} // namespace quelmo
