// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <vector>

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include "rom/RomImage.h"

class QFileSystemWatcher;

namespace quelmo {

// Watches a few files, and the folders they are in, for changes made by other
// programs. A file that is deleted, or replaced by a rename, is taken up again
// when its name reappears, as a build's `rm -f game.nes` then `ld65 -o
// game.nes` does. The notices of a burst (a file written in many pieces) come
// as one Changed, once the files have been quiet for kSettleMs.
class FileWatch : public QObject {
    Q_OBJECT
  public:
    // Long enough to span the pieces of a build's write, short enough that
    // the reload seems to follow the build at once.
    static constexpr int kSettleMs = 200;

    explicit FileWatch(QObject* parent = nullptr);
    ~FileWatch() override;

    // Watches these files (empty names are passed over) and their folders,
    // from now on: what they are now is what a change is measured against.
    // Without an application object, nothing is watched.
    void Watch(const QStringList& paths);

  signals:
    // A watched file changed, appeared or went.
    void Changed();

  private:
    // What a folder's notice is compared with: a folder changes with every
    // file made or removed in it, the build's other outputs among them.
    struct Stamp {
        bool exists = false;
        qint64 size = 0;
        qint64 modifiedNs = 0;
        quint64 device = 0;
        quint64 inode = 0;
        bool operator==(const Stamp&) const = default;
    };
    struct Entry {
        QString path;
        Stamp stamp;
    };
    static Stamp StampOf(const QString& path);
    void OnFileChanged(const QString& path);
    void OnFolderChanged(const QString& folder);
    void Settled();
    // Puts back files the watcher dropped (deleted or renamed over) that are
    // there again.
    void WatchAgain();

    QFileSystemWatcher* watcher_ = nullptr;
    std::vector<Entry> entries_;
    QTimer settle_;
};

// A byte of the ROM file's content where the image being edited differs.
struct FileByte {
    std::size_t position;
    std::uint8_t byte;
};

// What a look at the ROM file found, measured against the file's content as
// the document knows it.
struct RomOnDisk {
    bool missing = false;             // gone, or being replaced
    std::shared_ptr<RomImage> change; // the file's bytes, when they are not that content
    std::exception_ptr error;         // the file could not be read
};

// Reads the ROM file at `path` and compares it with `image`, with the file's
// bytes of `changes` (in increasing order of position) in place of its own.
// Runs on any thread; raises nothing.
RomOnDisk LookAtRomFile(const QString& path, const RomImage& image,
                        const std::vector<FileByte>& changes);

} // namespace quelmo
