// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <fcntl.h>
#include <QFile>
#include <QString>
#include <unistd.h>

namespace quelmo::fuzz {

// A scratch folder of this process, made on first use. The files written
// through WriteScratchFile and the folder are removed when the process ends
// normally; a crash leaves them for a look.
inline const std::string& ScratchFolder() {
    static const std::string folder = [] {
        // Memory-backed when possible: every run writes files, and saves
        // flush them to the device.
        const char* tmp = std::getenv("TMPDIR");
        const std::string base = tmp && *tmp                       ? tmp
                                 : ::access("/dev/shm", W_OK) == 0 ? "/dev/shm"
                                                                   : "/tmp";
        std::string pattern = base + "/quelmo-fuzz-XXXXXX";
        if (!::mkdtemp(pattern.data())) {
            std::perror("mkdtemp");
            std::abort();
        }
        return pattern;
    }();
    return folder;
}

inline std::vector<std::string>& ScratchFiles() {
    static std::vector<std::string> files;
    return files;
}

inline void RemoveScratch() {
    for (const std::string& file : ScratchFiles())
        ::unlink(file.c_str());
    ::rmdir(ScratchFolder().c_str());
}

// Replaces the scratch file `name` with the bytes and returns its path.
inline QString WriteScratchFile(const char* name, const std::uint8_t* data, std::size_t size) {
    const std::string path = ScratchFolder() + "/" + name;
    if (std::find(ScratchFiles().begin(), ScratchFiles().end(), path) == ScratchFiles().end()) {
        if (ScratchFiles().empty())
            std::atexit(RemoveScratch);
        ScratchFiles().push_back(path);
    }
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    bool ok = fd >= 0;
    while (ok && size > 0) {
        const ssize_t put = ::write(fd, data, size);
        ok = put > 0;
        if (ok) {
            data += put;
            size -= std::size_t(put);
        }
    }
    if (fd < 0 || ::close(fd) != 0 || !ok) {
        std::perror(path.c_str());
        std::abort();
    }
    return QFile::decodeName(path.c_str());
}

// A broken promise of the code under test: says which and stops the run, so
// that libFuzzer keeps the input.
[[noreturn]] inline void Finding(const std::string& what) {
    std::fprintf(stderr, "FINDING: %s\n", what.c_str());
    std::abort();
}

} // namespace quelmo::fuzz
