// SPDX-License-Identifier: GPL-3.0-or-later
#include "definitions/AtomicFile.h"

#include <cerrno>
#include <csignal>
#include <optional>
#include <string>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "definitions/Error.h"
#include "definitions/RangeWrite.h"
#include "definitions/ScratchFile.h"

namespace quelmo {

namespace {

// The file a save replaces, looked at before anything is written: nothing
// when there is none yet. Raises CannotCreateFile for a name that is not to
// be replaced.
std::optional<struct stat> ReplacedFile(const std::string& target, const QString& fileName) {
    RemoveStaleScratchFiles(target);
    struct stat info {};
    if (::stat(target.c_str(), &info) != 0) {
        if (errno != ENOENT)
            RaiseCannotCreateFile(fileName.toStdString());
        return std::nullopt;
    }
    // Neither a folder nor a device is replaced by a regular file, and a file
    // this process may not write is not replaced behind its owner's back.
    if (!S_ISREG(info.st_mode) || ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0)
        RaiseCannotCreateFile(fileName.toStdString());
    return info;
}

// A file's pages, mapped for reading.
class Mapping {
  public:
    Mapping(int fd, std::size_t size) : size_(size) {
        if (size_ > 0)
            data_ = ::mmap(nullptr, size_, PROT_READ, MAP_SHARED, fd, 0);
    }
    ~Mapping() {
        if (data_ != MAP_FAILED && data_ != nullptr)
            ::munmap(data_, size_);
    }
    Mapping(const Mapping&) = delete;
    Mapping& operator=(const Mapping&) = delete;
    bool Failed() const { return data_ == MAP_FAILED; }
    const char* Data() const { return static_cast<const char*>(data_); }

  private:
    std::size_t size_;
    void* data_ = nullptr;
};

} // namespace

void ReplaceFileAtomically(const QString& fileName, const char* data, std::size_t size) {
    const std::string target = FinalName(fileName);
    const std::optional<struct stat> info = ReplacedFile(target, fileName);
    if (info && info->st_nlink > 1)
        ReplaceInPlace(target, fileName, data, size);
    else
        ReplaceByRename(target, info ? &*info : nullptr, fileName,
                        [&](int fd) { return WriteAll(fd, data, size); });
}

void ReplaceFileAsWritten(const QString& fileName,
                          const std::function<void(const ContentSink&)>& produce) {
    const std::string target = FinalName(fileName);
    const std::optional<struct stat> info = ReplacedFile(target, fileName);
    const auto writeTo = [&](int fd) {
        produce([fd](std::string_view part) {
            if (!WriteAll(fd, part.data(), part.size()))
                RaiseStreamWriteError();
        });
        return true;
    };
    if (!info || info->st_nlink <= 1) {
        ReplaceByRename(target, info ? &*info : nullptr, fileName, writeTo);
        return;
    }
    // Every name of a hard-linked file must see the new content, so it is
    // written in place; it is gathered in a scratch file first and read
    // back through a mapping, so that it is never held in memory whole.
    ScratchFile scratch;
    struct stat written {};
    if (!scratch.Create(target, 0600))
        RaiseCannotCreateFile(fileName.toStdString());
    if (!writeTo(scratch.Get()) || ::fstat(scratch.Get(), &written) != 0)
        RaiseStreamWriteError();
    const Mapping content(scratch.Get(), std::size_t(written.st_size));
    if (content.Failed())
        RaiseStreamWriteError();
    ReplaceInPlace(target, fileName, content.Data(), std::size_t(written.st_size));
}

void IgnoreFileSizeSignal() {
    struct sigaction action {};
    action.sa_handler = SIG_IGN;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGXFSZ, &action, nullptr);
}

} // namespace quelmo
