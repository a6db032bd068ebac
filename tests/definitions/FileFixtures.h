// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Special files for the tests of file reading: FIFOs, symlinks and sparse
// files, made inside a test's scratch folder.

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <QFile>
#include <QString>
#include <sys/stat.h>
#include <unistd.h>

namespace quelmo::testing {

inline bool MakeFifo(const QString& path) {
    return mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
}

inline bool MakeSymlink(const QString& target, const QString& link) {
    return symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()) == 0;
}

// A file of `size` bytes that takes no disk space.
inline bool MakeSparseFile(const QString& path, off_t size) {
    const int fd = open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0)
        return false;
    const bool sized = ftruncate(fd, size) == 0;
    close(fd);
    return sized;
}

// While it lives, makes sure that a reader stuck opening the FIFO at `path`
// is let go after a while: it opens and closes the writing end, so the reader
// sees an empty file. A test of a reader that wrongly opens a FIFO then fails
// instead of hanging.
class FifoRelease {
  public:
    explicit FifoRelease(const QString& path)
        : path_(QFile::encodeName(path)), thread_([this] { Run(); }) {}
    ~FifoRelease() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            done_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }
    FifoRelease(const FifoRelease&) = delete;
    FifoRelease& operator=(const FifoRelease&) = delete;

  private:
    void Run() {
        std::unique_lock<std::mutex> lock(mutex_);
        while (!wake_.wait_for(lock, std::chrono::seconds(2), [this] { return done_; })) {
            // Succeeds only while a reader is waiting in open().
            const int fd = open(path_.constData(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0)
                close(fd);
        }
    }

    QByteArray path_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool done_ = false;
    std::thread thread_; // last: it starts once the rest is ready
};

} // namespace quelmo::testing
