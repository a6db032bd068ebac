// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/FileWatch.h"

#include <algorithm>

#include <sys/stat.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>

namespace quelmo {

// Gathers the notices of QFileSystemWatcher into one Changed per burst and, apart from that,
// compares a ROM file on disk with the image in memory. Watch records a Stamp for each file; the
// two notice handlers refresh the stamps, have WatchAgain put back dropped files and restart the
// single-shot settle_, whose timeout emits Changed. Folders are watched too, because a missing
// file can send no notice when its name reappears. LookAtRomFile uses none of the class's state.
FileWatch::FileWatch(QObject* parent) : QObject(parent) {
    settle_.setSingleShot(true);
    settle_.setInterval(kSettleMs);
    connect(&settle_, &QTimer::timeout, this, &FileWatch::Settled);
}

FileWatch::~FileWatch() = default;

FileWatch::Stamp FileWatch::StampOf(const QString& path) {
    struct stat info {};
    if (stat(QFile::encodeName(path).constData(), &info) != 0)
        return Stamp{};
    // Device and inode tell a file replaced by a rename even when size and time are the same.
    return Stamp{true, qint64(info.st_size),
                 qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec,
                 quint64(info.st_dev), quint64(info.st_ino)};
}

void FileWatch::Watch(const QStringList& paths) {
    if (!watcher_) {
        if (!QCoreApplication::instance())
            return; // nothing would deliver its news
        watcher_ = new QFileSystemWatcher(this);
        connect(watcher_, &QFileSystemWatcher::fileChanged, this, &FileWatch::OnFileChanged);
        connect(watcher_, &QFileSystemWatcher::directoryChanged, this, &FileWatch::OnFolderChanged);
    }
    entries_.clear();
    QStringList files;
    QStringList folders;
    for (const QString& path : paths) {
        if (path.isEmpty())
            continue;
        const Entry entry{QFileInfo(path).absoluteFilePath(), StampOf(path)};
        // A missing file cannot be watched itself; its folder's notice reveals it later.
        if (entry.stamp.exists)
            files.append(entry.path);
        const QString folder = QFileInfo(entry.path).absolutePath();
        if (!folders.contains(folder) && QFileInfo(folder).isDir())
            folders.append(folder);
        entries_.push_back(entry);
    }
    // Afresh each time: the watcher may still hold a file that was replaced
    // by a rename, and would then miss the new one's writes.
    const QStringList watched = watcher_->files() + watcher_->directories();
    if (!watched.isEmpty())
        watcher_->removePaths(watched);
    if (!files.isEmpty())
        watcher_->addPaths(files);
    if (!folders.isEmpty())
        watcher_->addPaths(folders);
}

void FileWatch::OnFileChanged(const QString& path) {
    // The new stamp keeps the folder's notice of the same change from counting it again.
    for (Entry& entry : entries_)
        if (entry.path == path)
            entry.stamp = StampOf(path);
    WatchAgain();
    settle_.start(); // a further notice puts it off again
}

void FileWatch::OnFolderChanged(const QString& folder) {
    bool changed = false;
    for (Entry& entry : entries_) {
        if (QFileInfo(entry.path).absolutePath() != folder)
            continue;
        const Stamp now = StampOf(entry.path);
        if (now != entry.stamp) {
            entry.stamp = now;
            changed = true;
        }
    }
    if (!changed)
        return; // another file of the folder
    WatchAgain();
    settle_.start();
}

void FileWatch::WatchAgain() {
    const QStringList watched = watcher_->files();
    for (const Entry& entry : entries_)
        if (entry.stamp.exists && !watched.contains(entry.path))
            watcher_->addPath(entry.path);
}

void FileWatch::Settled() {
    emit Changed();
}

namespace {

bool IsFileContent(const RomImage& image, const std::vector<FileByte>& changes,
                   const RomImage& disk) {
    // Equal sizes let one position index both images below.
    if (disk.size() != image.size())
        return false;
    std::size_t from = 0;
    // With 5 bytes and a change at 2, this compares bytes 0 to 1, then disk[2] with the change's
    // byte; the tail compares 3 to 4. Positions must increase and lie inside the image.
    for (const FileByte& change : changes) {
        if (!std::equal(image.begin() + std::ptrdiff_t(from),
                        image.begin() + std::ptrdiff_t(change.position),
                        disk.begin() + std::ptrdiff_t(from)) ||
            disk[change.position] != change.byte)
            return false;
        from = change.position + 1;
    }
    return std::equal(image.begin() + std::ptrdiff_t(from), image.end(),
                      disk.begin() + std::ptrdiff_t(from));
}

} // namespace

RomOnDisk LookAtRomFile(const QString& path, const RomImage& image,
                        const std::vector<FileByte>& changes) {
    RomOnDisk found;
    if (!QFileInfo::exists(path)) {
        found.missing = true;
        return found;
    }
    try {
        auto disk = std::make_shared<RomImage>();
        LoadRomFile(path, *disk);
        // Equal content leaves all three fields unset, which means nothing to reload.
        if (!IsFileContent(image, changes, *disk))
            found.change = std::move(disk);
    } catch (...) {
        // Kept as a pointer so that another thread can rethrow it; a file that vanishes after the
        // exists test ends up here too.
        found.error = std::current_exception();
    }
    return found;
}

} // namespace quelmo
