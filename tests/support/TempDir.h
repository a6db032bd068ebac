// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

#include <QString>
#include <QTemporaryDir>

namespace quelmo::testing {

// A scratch folder that is removed with the object.
class TempDir {
  public:
    TempDir();
    QString Path(const QString& name) const;
    // Writes the bytes to `name` inside the folder and returns the full path.
    QString Write(const QString& name, std::string_view bytes) const;

  private:
    QTemporaryDir dir_;
};

std::string ReadFileBytes(const QString& path);
void WriteFileBytes(const QString& path, std::string_view bytes);

} // namespace quelmo::testing
