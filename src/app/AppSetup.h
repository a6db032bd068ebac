// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <thread>

#include <QString>
#include <QStringList>

class QApplication;

namespace quelmo {

// Application identity, the window icon and the window font (Tahoma, 11
// pixels). Debian ships no Tahoma, but fonts-wine has a metric-compatible one
// outside fontconfig's path; the fixed layout depends on those metrics.
void SetUpApplication(QApplication& app);

// Start-up work that needs nothing of the main thread, run on a thread of its
// own while the main thread connects to the display and builds the window.
// Wait() joins it; so does the destructor.
class StartUpThread {
  public:
    explicit StartUpThread(void (*work)());
    ~StartUpThread();
    StartUpThread(const StartUpThread&) = delete;
    StartUpThread& operator=(const StartUpThread&) = delete;
    void Wait();

  private:
    std::thread thread_;
};

// Reads the system's font configuration, which takes milliseconds. Started
// before the application object, and waited for before any font is used, the
// font system then finds it loaded.
void LoadFontConfiguration();

// Connects to the session bus. The accessibility bridge waits for that
// connection the first time a widget reports a change, in the middle of
// building the window; started as soon as the application object exists, it
// is made meanwhile.
void ConnectSessionBus();

// Maps, in one call, most of the heap that building the first frame fills
// (960 KiB), which is otherwise mapped a page at a time as it is first
// written. In a virtual machine each of those first writes traps to the
// hypervisor.
void MapStartUpHeap();

// What `quelmo [DEFINITION [ROM]]` asks for.
struct CommandLine {
    QStringList files; // to open, in the order given
    bool exit = false; // --help, --version or a usage error: print and stop
    int exitCode = 0;
    QString output; // for standard output (exit code 0) or error (otherwise)
};

// The program's arguments as text, before any application object exists.
QStringList Arguments(int argc, char** argv);

// Parses the arguments, program name first.
CommandLine ReadCommandLine(const QStringList& arguments);

// Files to open, sorted by kind as drops are: a .ini file is a definition,
// any other file a ROM. More than two files, or two of a kind, is an error,
// and then nothing is to be opened.
struct SortedFiles {
    QString definition; // empty when none was given
    QString rom;        // empty when none was given
    QString error;      // for the error box and standard error; empty when none
};
SortedFiles SortFilesByKind(const QStringList& paths);

// Whether the file is taken for a definition: its name ends in .ini.
bool IsDefinitionFile(const QString& path);

} // namespace quelmo
