// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>
#include <vector>

#include <QObject>
#include <QString>
#include <QStringList>

#include "rom/RomImage.h"

class QSettings;

namespace quelmo {

// The emulator File > Test in Emulator starts, as Edit > Preferences sets it.
struct EmulatorPreferences {
    // A path or a name looked for on PATH; empty for the first of
    // kKnownEmulators that is there.
    QString program;
    // Split at spaces once, as QProcess::splitCommand does (double quotes
    // group); then "%f" in any of them becomes the copy's path. Without a
    // "%f" the path comes last.
    QString arguments = QStringLiteral("%f");
    // Where the emulator's output and errors go when logged, appended;
    // otherwise nowhere. An empty name is emulator.log in the cache folder.
    bool logOutput = false;
    QString logFile;

    bool operator==(const EmulatorPreferences&) const = default;
};

// Looked for on PATH in this order when no program is set; each is the
// name of its Debian package too.
inline const char* const kKnownEmulators[] = {"fceux", "nestopia", "mednafen"};

EmulatorPreferences ReadEmulatorPreferences(const QSettings& settings);
void WriteEmulatorPreferences(QSettings& settings, const EmulatorPreferences& preferences);

// The full path of the first of kKnownEmulators on PATH, or empty.
QString FindKnownEmulator();

// What is started, program and arguments, with `file` put in.
struct EmulatorCommand {
    QString program;
    QStringList arguments;

    bool operator==(const EmulatorCommand&) const = default;
};
// The program is the one set, or else FindKnownEmulator(); it is empty when
// neither names one.
EmulatorCommand MakeEmulatorCommand(const EmulatorPreferences& preferences, const QString& file);

// The cache folder's emulator.log, the log file when none is named.
QString DefaultEmulatorLog();

// Starts emulators on copies of images. Each start writes a fresh copy and
// runs the emulator detached: nothing waits for it, and it outlives the
// program. A copy goes once its emulator has ended; copies left by an
// earlier run of the program (whose emulator outlived it) go at the next
// start.
class EmulatorLauncher : public QObject {
    Q_OBJECT
  public:
    // Copies go into folders of their own under `scratchFolder`; the
    // default is "emulator" in the user's cache folder.
    explicit EmulatorLauncher(QObject* parent = nullptr);
    EmulatorLauncher(const QString& scratchFolder, QObject* parent);
    ~EmulatorLauncher() override;

    // Writes `image` to a fresh copy named `fileName` (a name, no folder,
    // kept so that the emulator's saves and states follow the game), then
    // starts the emulator on it. Returns the copy's path. Raises a
    // QuelmoError when the copy cannot be written, and one naming the
    // program and the reason when it does not start; the copy is gone then.
    // A command without a program raises too: check MakeEmulatorCommand first.
    QString Start(const RomImage& image, const QString& fileName,
                  const EmulatorPreferences& preferences);

    // The copies whose emulator may still run.
    QStringList Copies() const;

  signals:
    // An emulator ended and its copy, at `path`, is gone.
    void CopyRemoved(const QString& path);

  private:
    struct Running;
    void RemoveLeftovers();
    void Ended(Running* running);

    QString scratchFolder_;
    std::vector<std::unique_ptr<Running>> running_;
};

} // namespace quelmo
