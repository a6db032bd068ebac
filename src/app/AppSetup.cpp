#include "app/AppSetup.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QIcon>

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

QStringList Arguments(int argc, char** argv) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    return arguments;
}

CommandLine ReadCommandLine(const QStringList& arguments) {
    // Answered before any window exists, so --help and --version need no display.
    QCoreApplication::setApplicationName(QStringLiteral("Quelmo"));
    QCoreApplication::setApplicationVersion(QStringLiteral(QUELMO_VERSION));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("The NES TSA Editor"));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("definition"),
                                 QStringLiteral("TSA definition file to open (.ini)."),
                                 QStringLiteral("[DEFINITION"));
    parser.addPositionalArgument(QStringLiteral("rom"), QStringLiteral("NES ROM to open."),
                                 QStringLiteral("[ROM]]"));
    CommandLine result;
    if (!parser.parse(arguments)) {
        result.exit = true;
        result.exitCode = 1;
        result.output = parser.errorText() + QLatin1Char('\n');
        return result;
    }
    if (parser.isSet(help)) {
        result.exit = true;
        result.output = parser.helpText();
        return result;
    }
    if (parser.isSet(version)) {
        result.exit = true;
        result.output = QCoreApplication::applicationName() + QLatin1Char(' ') +
                        QCoreApplication::applicationVersion() + QLatin1Char('\n');
        return result;
    }
    result.files = parser.positionalArguments();
    if (result.files.size() > 2) {
        result.exit = true;
        result.exitCode = 1;
        result.output = QStringLiteral("Too many arguments: at most a definition and a ROM.\n");
    }
    return result;
}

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
    app.setWindowIcon(QIcon(QStringLiteral(":/icons/io.github.quelmo.Quelmo.svg")));
    QGuiApplication::setDesktopFileName(QStringLiteral("io.github.quelmo.Quelmo"));
}

} // namespace quelmo
