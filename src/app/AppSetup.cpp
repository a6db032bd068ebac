// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/AppSetup.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <functional>

#include <sys/mman.h>
#include <unistd.h>

#include <QApplication>
#include <QCommandLineParser>
#include <QDBusConnection>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QIcon>
#include <QIconEngine>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QProxyStyle>

#include <fontconfig/fontconfig.h>

#include "definitions/AtomicFile.h"

namespace quelmo {

namespace {

// A standard icon of the style, looked up only when something draws it.
class DeferredStandardIcon : public QIconEngine {
  public:
    DeferredStandardIcon(const QStyle* style, QStyle::StandardPixmap which)
        : style_(style), which_(which) {}
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
               QIcon::State state) override {
        Icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return Icon().pixmap(size, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return Icon().actualSize(size, mode, state);
    }
    QIconEngine* clone() const override { return new DeferredStandardIcon(style_, which_); }

  private:
    const QIcon& Icon() {
        if (!loaded_) {
            icon_ = style_->standardIcon(which_);
            loaded_ = true;
        }
        return icon_;
    }
    const QStyle* style_;
    QStyle::StandardPixmap which_;
    QIcon icon_;
    bool loaded_ = false;
};

// The platform's style, except that the menu bar's extension arrows (shown
// only when the menus do not fit, which in this fixed window they do) are not
// looked up in the icon theme while the window is being built.
class ApplicationStyle : public QProxyStyle {
  public:
    QIcon standardIcon(StandardPixmap which, const QStyleOption* option,
                       const QWidget* widget) const override {
        if (which == SP_ToolBarHorizontalExtensionButton ||
            which == SP_ToolBarVerticalExtensionButton)
            return QIcon(new DeferredStandardIcon(baseStyle(), which));
        return QProxyStyle::standardIcon(which, option, widget);
    }
};

// The window icon at each size, drawn from the desktop icon at build time.
struct WindowIconPixels {
    int size;
    const std::uint32_t* pixels; // 0xAARRGGBB, not premultiplied
};
#include "window-icon.inc"

QIcon WindowIcon() {
    QIcon icon;
    for (const WindowIconPixels& image : kWindowIconSizes) {
        // The pixels are used where they are, and kept unpremultiplied: the
        // window system takes them in that form, so showing the window
        // converts nothing.
        const QImage pixels(reinterpret_cast<const uchar*>(image.pixels), image.size, image.size,
                            QImage::Format_ARGB32);
        icon.addPixmap(QPixmap::fromImage(pixels, Qt::NoFormatConversion));
    }
    return icon;
}

// Debian's fonts-wine puts Tahoma in one known place, outside fontconfig's
// path.
constexpr const char* kTahomaFiles[] = {"/usr/share/wine/fonts/tahoma.ttf",
                                        "/usr/share/wine/fonts/tahomabd.ttf"};

// Whether LoadFontConfiguration gave fontconfig Tahoma's regular face.
std::atomic<bool> tahomaInFontconfig{false};

bool HaveTahoma() {
    if (tahomaInFontconfig)
        return true;
    // Registering the known files is far cheaper than listing every family on
    // the system to look for it.
    bool registered = false;
    for (const char* path : kTahomaFiles) {
        const QString file = QString::fromLatin1(path);
        if (!QFile::exists(file))
            continue;
        const int id = QFontDatabase::addApplicationFont(file);
        if (id >= 0 &&
            QFontDatabase::applicationFontFamilies(id).contains(QStringLiteral("Tahoma")))
            registered = true;
    }
    if (registered)
        return true;
    // Installed elsewhere: one match for the name, not a list of all fonts.
    return QFontInfo(QFont(QStringLiteral("Tahoma"))).family() == QStringLiteral("Tahoma");
}

// The parser names the program after the application's arguments, and there
// is no application yet; the name it was started by is put in.
QString HelpText(const QCommandLineParser& parser, const QStringList& arguments) {
    QString text = parser.helpText();
    const QString started = arguments.isEmpty() ? QString() : QFileInfo(arguments[0]).fileName();
    const QString usage = QStringLiteral("Usage: ");
    const qsizetype options = text.indexOf(QStringLiteral(" [options]"));
    if (text.startsWith(usage) && options > 0)
        text.replace(usage.size(), options - usage.size(),
                     started.isEmpty() ? QStringLiteral("quelmo") : started);
    return text;
}

// The arguments without the options QApplication itself takes (it reads them
// from argv), so that `quelmo -platform offscreen game.ini` is not refused.
// "--" ends the options: what follows is kept as it is, "--" included.
QStringList WithoutQtOptions(const QStringList& arguments) {
    static const QStringList withValue = {QStringLiteral("platform"),
                                          QStringLiteral("platformpluginpath"),
                                          QStringLiteral("platformtheme"),
                                          QStringLiteral("plugin"),
                                          QStringLiteral("qwindowgeometry"),
                                          QStringLiteral("qwindowicon"),
                                          QStringLiteral("qwindowtitle"),
                                          QStringLiteral("display"),
                                          QStringLiteral("geometry"),
                                          QStringLiteral("title"),
                                          QStringLiteral("name"),
                                          QStringLiteral("visual"),
                                          QStringLiteral("style"),
                                          QStringLiteral("stylesheet"),
                                          QStringLiteral("session")};
    static const QStringList flags = {QStringLiteral("reverse"), QStringLiteral("widgetcount"),
                                      QStringLiteral("nograb"), QStringLiteral("dograb"),
                                      QStringLiteral("sync")};
    QStringList kept;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (i == 0 || argument == QStringLiteral("--") || !argument.startsWith(u'-')) {
            kept.append(argument);
            if (argument == QStringLiteral("--")) {
                kept.append(arguments.mid(i + 1));
                break;
            }
            continue;
        }
        QString name = argument.mid(argument.startsWith(QStringLiteral("--")) ? 2 : 1);
        const bool joined = name.contains(u'=');
        name = name.section(u'=', 0, 0);
        if (withValue.contains(name) || name == QStringLiteral("qmljsdebugger")) {
            if (!joined)
                ++i; // its value
        } else if (!flags.contains(name) || joined) {
            kept.append(argument);
        }
    }
    return kept;
}

} // namespace

StartUpThread::StartUpThread(void (*work)()) : thread_(work) {}

StartUpThread::~StartUpThread() {
    Wait();
}

void StartUpThread::Wait() {
    if (thread_.joinable())
        thread_.join();
}

void LoadFontConfiguration() {
    if (!FcInit())
        return;
    // Given to fontconfig before Qt lists the fonts, Tahoma is listed with the
    // system's own, and the main thread registers nothing.
    bool regular = false;
    for (const char* file : kTahomaFiles)
        if (access(file, R_OK) == 0 &&
            FcConfigAppFontAddFile(nullptr, reinterpret_cast<const FcChar8*>(file)) &&
            file == kTahomaFiles[0])
            regular = true;
    // Fontconfig reloads its configuration when it finds font folders changed
    // on disk, and a reload forgets the files added here. Qt lists the fonts
    // once and keeps its list, so a reload could only lose Tahoma.
    if (regular)
        FcConfigSetRescanInterval(nullptr, 0);
    tahomaInFontconfig = regular;
}

void ConnectSessionBus() {
    QDBusConnection::sessionBus();
}

void MapStartUpHeap() {
#ifdef MADV_POPULATE_WRITE
    // Blocks under the allocator's mmap threshold come from the heap, one
    // after another. Freed, they are carved up for the allocations that
    // follow. The block after them stays allocated, so that the freed ones do
    // not join the heap's free top, which would be given back to the system.
    constexpr std::size_t kBlockSize = 120 * 1024;
    std::array<void*, 8> blocks{};
    for (void*& block : blocks)
        block = std::malloc(kBlockSize);
    static void* const kept = std::malloc(1);
    // std::less orders any two pointers, unlike <.
    const auto [lowest, highest] = std::minmax_element(blocks.begin(), blocks.end(), std::less<>());
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const std::uintptr_t from =
        (reinterpret_cast<std::uintptr_t>(*lowest) + page - 1) & ~(page - 1);
    const std::uintptr_t to =
        (reinterpret_cast<std::uintptr_t>(*highest) + kBlockSize) & ~(page - 1);
    // Only where they are one run: another allocator may place them anywhere.
    // Mapping writes nothing, so a range that missed would change no data.
    if (*lowest && kept && to > from && to - from <= blocks.size() * (kBlockSize + page))
        madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE);
    for (void* block : blocks)
        std::free(block);
#endif
}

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
    CommandLine result;
    // Without options, as the program is usually started, the arguments are
    // the files, as the parser would find them; it takes a good part of a
    // millisecond to set up.
    if (std::none_of(arguments.begin() + std::min<qsizetype>(1, arguments.size()), arguments.end(),
                     [](const QString& argument) { return argument.startsWith(u'-'); })) {
        result.files = arguments.mid(1);
        return result;
    }
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "The NES TSA Editor\n\nA .ini file is the definition, any other file the ROM, in "
        "either order.\nA ROM given alone opens with the definition found for it."));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("definition"),
                                 QStringLiteral("TSA definition file to open (.ini)."),
                                 QStringLiteral("[DEFINITION"));
    parser.addPositionalArgument(QStringLiteral("rom"), QStringLiteral("NES ROM to open."),
                                 QStringLiteral("[ROM]]"));
    if (!parser.parse(WithoutQtOptions(arguments))) {
        result.exit = true;
        result.exitCode = 1;
        result.output = parser.errorText() + QLatin1Char('\n');
        return result;
    }
    if (parser.isSet(help)) {
        result.exit = true;
        result.output = HelpText(parser, arguments);
        return result;
    }
    // Qt's parser answers --help-all only when it shows the help itself.
    if (parser.isSet(QStringLiteral("help-all"))) {
        result.exit = true;
        result.output = HelpText(parser, arguments) +
                        QStringLiteral("\nQt's own options are passed to Qt, for example:\n"
                                       "  -platform NAME  -style NAME  -display DISPLAY  "
                                       "-qwindowgeometry GEOMETRY  -reverse\n");
        return result;
    }
    if (parser.isSet(version)) {
        result.exit = true;
        result.output = QCoreApplication::applicationName() + QLatin1Char(' ') +
                        QCoreApplication::applicationVersion() + QLatin1Char('\n');
        return result;
    }
    result.files = parser.positionalArguments();
    return result;
}

bool IsDefinitionFile(const QString& path) {
    return path.endsWith(QStringLiteral(".ini"), Qt::CaseInsensitive);
}

SortedFiles SortFilesByKind(const QStringList& paths) {
    SortedFiles sorted;
    if (paths.size() > 2) {
        sorted.error = QStringLiteral("Too many files (%1): give at most a definition (.ini) and "
                                      "a ROM.")
                           .arg(paths.size());
        return sorted;
    }
    for (const QString& path : paths) {
        QString& slot = IsDefinitionFile(path) ? sorted.definition : sorted.rom;
        if (!slot.isEmpty()) {
            sorted.error = IsDefinitionFile(path)
                               ? QStringLiteral("Two definitions (.ini) given: %1 and %2. Give "
                                                "one definition and one ROM.")
                                     .arg(slot, path)
                               : QStringLiteral("Two ROMs given: %1 and %2. Give one "
                                                "definition (.ini) and one ROM.")
                                     .arg(slot, path);
            sorted.definition.clear();
            sorted.rom.clear();
            return sorted;
        }
        slot = path;
    }
    return sorted;
}

void SetUpApplication(QApplication& app) {
    // A save beyond the file-size limit then reports an error, not a crash.
    IgnoreFileSizeSignal();
    QCoreApplication::setApplicationName(QStringLiteral("Quelmo"));
    QCoreApplication::setApplicationVersion(QStringLiteral(QUELMO_VERSION));
    app.setStyle(new ApplicationStyle);
    QFont font = HaveTahoma() ? QFont(QStringLiteral("Tahoma"))
                              : QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPixelSize(11);
    font.setWeight(QFont::Normal);
    app.setFont(font);
    app.setWindowIcon(WindowIcon());
    QGuiApplication::setDesktopFileName(QStringLiteral("io.github.quelmo.quelmo"));
}

} // namespace quelmo
