// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <QFile>

namespace quelmo::testing {

// Gives tests a scratch folder and whole-file reads and writes of raw bytes, reporting trouble as
// failures of the running test rather than through return values.
TempDir::TempDir() {
    EXPECT_TRUE(dir_.isValid());
}

QString TempDir::Path(const QString& name) const {
    return dir_.filePath(name);
}

QString TempDir::Write(const QString& name, std::string_view bytes) const {
    const QString path = Path(name);
    WriteFileBytes(path, bytes);
    return path;
}

std::string ReadFileBytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot read " << path.toStdString();
        return {};
    }
    const QByteArray bytes = file.readAll();
    return std::string(bytes.constData(), std::size_t(bytes.size()));
}

void WriteFileBytes(const QString& path, std::string_view bytes) {
    QFile file(path);
    // A failed ASSERT leaves only this function, so the write is skipped but Write still returns
    // its path.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(file.write(bytes.data(), qint64(bytes.size())), qint64(bytes.size()));
}

} // namespace quelmo::testing
