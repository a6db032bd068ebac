// SPDX-License-Identifier: GPL-3.0-or-later
// What every way of saving a file shares: descriptors that close
// themselves, scratch files beside the target, and a new file given the old
// one's identity and renamed over it.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include <QString>
#include <sys/stat.h>
#include <unistd.h>

namespace quelmo {

// Large writes go in pieces so that a failing one is noticed early.
inline constexpr std::size_t kChunk = std::size_t(1) << 20;

// A file descriptor that is closed when it goes out of scope.
class Descriptor {
  public:
    Descriptor() = default;
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() { Close(); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int Get() const { return fd_; }
    void Reset(int fd) {
        Close();
        fd_ = fd;
    }
    // False when close reports an error (some file systems report a failed
    // write only there).
    bool Close() {
        if (fd_ < 0)
            return true;
        const int result = ::close(fd_);
        fd_ = -1;
        return result == 0;
    }

  private:
    int fd_ = -1;
};

// "<folder>/.<name>.quelmo-": how every scratch file of `target` begins.
std::string ScratchPrefix(const std::string& target);

// Removes the scratch files a killed save of `target` left behind: those
// whose process is gone. A file that cannot be removed is left alone.
void RemoveStaleScratchFiles(const std::string& target);

// A file beside the target, removed when it goes out of scope unless it was
// renamed or must be kept.
class ScratchFile {
  public:
    ScratchFile() = default;
    ~ScratchFile() {
        descriptor_.Close();
        if (!path_.empty() && !keep_)
            ::unlink(path_.c_str());
    }
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;

    // Creates ".<name>.quelmo-<pid>-<six random letters>" beside the target,
    // with `mode` less the umask; false when no such file can be created.
    // Hidden, and named after its process so that a later save can tell a
    // leftover of a killed save from the file of a save still running.
    bool Create(const std::string& target, mode_t mode);

    int Get() const { return descriptor_.Get(); }
    const std::string& Path() const { return path_; }
    bool Close() { return descriptor_.Close(); }
    // The file was renamed over the target: there is nothing left to remove.
    void Release() { path_.clear(); }
    // The file holds a whole copy of the old content, made before the
    // target is changed in place: it gets a name that no later save takes
    // for a leftover, and stays there until Remove. The next open of the
    // target offers it back (FindKeptCopy) should the save never end.
    bool Keep();
    // The copy is no longer needed: the target holds whole content again.
    void Remove() {
        descriptor_.Close();
        ::unlink(path_.c_str());
        path_.clear();
    }

  private:
    Descriptor descriptor_;
    std::string path_;
    bool keep_ = false;
};

// Writes all `size` bytes at the file's position, through short counts and
// interruptions; false on an error.
bool WriteAll(int fd, const char* data, std::size_t size);

// Copies everything from `from`'s start to `to`'s current position.
bool CopyContent(int from, int to);

// Gives the open file `to` the mode, owner, group and extended attributes
// of `from`, whose stat is `info`; false when what must carry over cannot.
bool CopyIdentity(const char* from, const struct stat& info, int to);

// The folder's entries reach the disk too, so that a rename survives a crash.
void SyncFolderOf(const std::string& path);

// Follows a chain of symlinks to the name to write, even when the last
// target does not exist yet.
std::string FinalName(const QString& fileName);

// Gives the new file its content: false on a write error. It may raise.
using ScratchWriter = std::function<bool(int fd)>;

// Writes to a new file beside `target` and renames it over `target`.
void ReplaceByRename(const std::string& target, const struct stat* existing,
                     const QString& fileName, const ScratchWriter& write);

} // namespace quelmo
