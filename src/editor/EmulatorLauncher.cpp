// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/EmulatorLauncher.h"

#include <algorithm>
#include <cerrno>
#include <csignal>

#include <sys/syscall.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include "definitions/Error.h"

namespace quelmo {

namespace {

// Writes a ROM image into a folder of its own, starts an emulator detached on that copy, and
// removes the folder once the emulator's process has ended. Start keeps a Running entry for the
// emulator and ties a notifier on its process descriptor, or a zero timer, to Ended, which drops
// the entry, deletes the folder and emits CopyRemoved. Folder names begin with the id of the
// process that made them, so that RemoveLeftovers, run by Start, can tell abandoned copies from
// those of a live instance.
const QString kProgramKey = QStringLiteral("Emulator/Program");
const QString kArgumentsKey = QStringLiteral("Emulator/Arguments");
const QString kLogOutputKey = QStringLiteral("Emulator/LogOutput");
const QString kLogFileKey = QStringLiteral("Emulator/LogFile");

const QString kFilePlaceholder = QStringLiteral("%f");

QString CacheFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
}

[[noreturn]] void Raise(const QString& text) {
    throw QuelmoError(text.toStdString());
}

// A folder of copies is named after the process that made it, "<pid>-...".
qint64 MakerOf(const QString& folderName) {
    bool ok = false;
    // "4242-a1B2c3" gives 4242; a name without a positive number in front gives 0, which
    // RemoveLeftovers leaves alone.
    const qint64 pid = folderName.section(QLatin1Char('-'), 0, 0).toLongLong(&ok);
    return ok && pid > 0 ? pid : 0;
}

bool IsRunning(qint64 pid) {
    // Signal 0 delivers nothing and only tests the id; EPERM means the process exists but may not
    // be signalled, so it counts as running.
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

// A descriptor that becomes readable when the process ends, or -1 (errno
// says why). Unlike the process id it cannot come to name another process.
int OpenProcessHandle(qint64 pid) {
#ifdef SYS_pidfd_open
    return int(::syscall(SYS_pidfd_open, pid_t(pid), 0)); // close-on-exec
#else
    (void)pid;
    // Start reads errno: anything but ESRCH makes it leave the copy in place.
    errno = ENOSYS;
    return -1;
#endif
}

} // namespace

EmulatorPreferences ReadEmulatorPreferences(const QSettings& settings) {
    EmulatorPreferences preferences;
    preferences.program = settings.value(kProgramKey).toString();
    preferences.arguments = settings.value(kArgumentsKey, preferences.arguments).toString();
    preferences.logOutput = settings.value(kLogOutputKey, false).toBool();
    preferences.logFile = settings.value(kLogFileKey).toString();
    return preferences;
}

void WriteEmulatorPreferences(QSettings& settings, const EmulatorPreferences& preferences) {
    settings.setValue(kProgramKey, preferences.program);
    settings.setValue(kArgumentsKey, preferences.arguments);
    settings.setValue(kLogOutputKey, preferences.logOutput);
    settings.setValue(kLogFileKey, preferences.logFile);
}

QString FindKnownEmulator() {
    for (const char* name : kKnownEmulators)
        if (QString path = QStandardPaths::findExecutable(QString::fromLatin1(name));
            !path.isEmpty())
            return path;
    return {};
}

EmulatorCommand MakeEmulatorCommand(const EmulatorPreferences& preferences, const QString& file) {
    EmulatorCommand command;
    command.program = preferences.program.trimmed();
    if (command.program.isEmpty())
        command.program = FindKnownEmulator();
    // Split before the path goes in, so that nothing in the path can split
    // or quote anything.
    bool placed = false;
    for (QString argument : QProcess::splitCommand(preferences.arguments)) {
        if (argument.contains(kFilePlaceholder)) {
            // With /c/my game.nes, "--rom=%f" becomes "--rom=/c/my game.nes", still one argument.
            argument.replace(kFilePlaceholder, file);
            placed = true;
        }
        command.arguments.append(argument);
    }
    if (!placed)
        command.arguments.append(file);
    return command;
}

QString DefaultEmulatorLog() {
    return CacheFolder() + QStringLiteral("/emulator.log");
}

// One started emulator. It is held by unique_ptr, so its address stays valid for the callbacks
// while running_ grows or shrinks around it.
struct EmulatorLauncher::Running {
    QString folder; // the copy's own folder
    QString copy;
    int handle = -1;
    QSocketNotifier* notifier = nullptr;
};

EmulatorLauncher::EmulatorLauncher(QObject* parent) : QObject(parent) {}

EmulatorLauncher::EmulatorLauncher(const QString& scratchFolder, QObject* parent)
    : QObject(parent), scratchFolder_(scratchFolder) {}

EmulatorLauncher::~EmulatorLauncher() {
    // Copies of emulators still running stay; the next run removes them.
    for (const auto& running : running_) {
        delete running->notifier; // before its descriptor closes
        if (running->handle >= 0)
            ::close(running->handle);
    }
}

QStringList EmulatorLauncher::Copies() const {
    QStringList copies;
    for (const auto& running : running_)
        copies.append(running->copy);
    return copies;
}

void EmulatorLauncher::RemoveLeftovers() {
    const QString ours = QString::number(QCoreApplication::applicationPid());
    QDir scratch(scratchFolder_);
    for (const QString& name : scratch.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const qint64 maker = MakerOf(name);
        // The maker is tested, not the emulator. This run's own folders are skipped, as Ended
        // takes care of them.
        if (maker != 0 && QString::number(maker) != ours && !IsRunning(maker))
            QDir(scratch.filePath(name)).removeRecursively();
    }
}

QString EmulatorLauncher::Start(const RomImage& image, const QString& fileName,
                                const EmulatorPreferences& preferences) {
    // Must be set before RemoveLeftovers, since a QDir of an empty path is the working directory.
    if (scratchFolder_.isEmpty())
        scratchFolder_ = CacheFolder() + QStringLiteral("/emulator");
    if (!QDir().mkpath(scratchFolder_))
        Raise(QStringLiteral("Cannot create folder %1").arg(scratchFolder_));
    RemoveLeftovers();

    // The six X become random characters, so two starts of one game never share a folder. Until
    // setAutoRemove(false) below, leaving Start by an exception deletes the folder and the copy in
    // it.
    QTemporaryDir folder(scratchFolder_ + QLatin1Char('/') +
                         QString::number(QCoreApplication::applicationPid()) +
                         QStringLiteral("-XXXXXX"));
    if (!folder.isValid())
        Raise(QStringLiteral("Cannot create folder in %1").arg(scratchFolder_));
    // Only the part after the last slash counts: "/roms/a.nes" gives "a.nes".
    const QString name = QFileInfo(fileName).fileName();
    const QString copy = folder.filePath(name.isEmpty() ? QStringLiteral("game.nes") : name);
    SaveRomFile(copy, image);

    const EmulatorCommand command = MakeEmulatorCommand(preferences, copy);
    if (command.program.isEmpty())
        Raise(QStringLiteral("No emulator is set"));
    QProcess process;
    process.setProgram(command.program);
    process.setArguments(command.arguments);
    process.setStandardInputFile(QProcess::nullDevice());
    QString log = QProcess::nullDevice();
    if (preferences.logOutput) {
        log = preferences.logFile.isEmpty() ? DefaultEmulatorLog() : preferences.logFile;
        // Redirecting can create the log file but not its folder.
        QDir().mkpath(QFileInfo(log).absolutePath());
    }
    // Appended, so that emulators running at once each keep their lines.
    process.setStandardOutputFile(log, QIODevice::Append);
    process.setStandardErrorFile(log, QIODevice::Append);
    qint64 pid = 0;
    if (!process.startDetached(&pid))
        Raise(QStringLiteral("Cannot start the emulator %1: %2")
                  .arg(command.program, process.errorString()));
    // The start succeeded, so the copy must now outlive this function; from here on Ended or a
    // later run removes it.
    folder.setAutoRemove(false);

    const int handle = OpenProcessHandle(pid);
    // Saved at once, because the calls that follow may overwrite errno.
    const int handleError = errno;
    auto running = std::make_unique<Running>();
    running->folder = folder.path();
    running->copy = copy;
    running->handle = handle;
    // Taken before the move into running_ empties `running`; the callbacks use it to find the
    // entry.
    Running* watched = running.get();
    // Both ways go through the event loop, so Ended cannot run before the entry is in running_ and
    // the caller has the path.
    if (running->handle >= 0) {
        running->notifier = new QSocketNotifier(running->handle, QSocketNotifier::Read, this);
        connect(running->notifier, &QSocketNotifier::activated, this,
                [this, watched] { Ended(watched); });
    } else if (handleError == ESRCH) {
        // It has ended already.
        QTimer::singleShot(0, this, [this, watched] { Ended(watched); });
    }
    // Otherwise its end cannot be seen: the copy stays until the next run.
    running_.push_back(std::move(running));
    return copy;
}

void EmulatorLauncher::Ended(Running* running) {
    // Only addresses are compared, so a pointer to an entry already gone is not followed and the
    // call does nothing.
    const auto at = std::find_if(running_.begin(), running_.end(),
                                 [running](const auto& r) { return r.get() == running; });
    if (at == running_.end())
        return;
    // Owned here before the erase: `running` stays valid to the end, and Copies() no longer lists
    // the copy when CopyRemoved is emitted.
    const std::unique_ptr<Running> ended = std::move(*at);
    running_.erase(at);
    if (ended->notifier) {
        // Disabled before the descriptor closes, as the event loop would otherwise go on polling a
        // number that may be closed or reused.
        ended->notifier->setEnabled(false);
        ended->notifier->deleteLater(); // it is signalling now
    }
    if (ended->handle >= 0)
        ::close(ended->handle);
    QDir(ended->folder).removeRecursively();
    emit CopyRemoved(ended->copy);
}

} // namespace quelmo
