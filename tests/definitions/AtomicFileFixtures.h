// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the tests of the atomic save share: contents to save, the save
// itself, and what a folder holds afterwards.

#include <string>

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

#include "definitions/AtomicFile.h"
#include "support/TempDir.h"

namespace quelmo::testing {

inline std::string Pattern(std::size_t size, unsigned seed) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = char((i * 13 + seed + (i >> 8)) & 0xFF);
    return bytes;
}

inline std::string Native(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

inline void Replace(const QString& path, const std::string& bytes) {
    ReplaceFileAtomically(path, bytes.data(), bytes.size());
}

// Compares file contents without dumping kilobytes of bytes on a mismatch.
inline ::testing::AssertionResult SameBytes(const std::string& actual,
                                            const std::string& expected) {
    if (actual == expected)
        return ::testing::AssertionSuccess();
    std::size_t at = 0;
    while (at < actual.size() && at < expected.size() && actual[at] == expected[at])
        ++at;
    return ::testing::AssertionFailure() << actual.size() << " bytes, expected " << expected.size()
                                         << "; first difference at " << at;
}

inline QStringList FolderEntries(const TempDir& dir) {
    return QDir(dir.Path(""))
        .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

} // namespace quelmo::testing
